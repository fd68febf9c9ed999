/*
 * Checks limpiar_tras_cerrar_sesion on an in-memory application with a temporary folder. The
 * fixture fills every field of the product registry so the test can see which ones are cleared and
 * which are kept. Each test also checks the session-end effects: product views are closed by label
 * prefix, the stored last-product file is deleted and browsing data is cleared through the main
 * view. A second test runs the cleanup with no main window and with no folders at all, and only
 * requires it to return.
 */
#include "espacio/productos.hpp"

#include <filesystem>

#include <gtest/gtest.h>

#include "apoyo/carpeta_temporal.hpp"
#include "base/archivo.hpp"
#include "espacio/productos_estado.hpp"
#include "plataforma/memoria/aplicacion.hpp"

namespace quenlora {
namespace {

using memoria::AplicacionEnMemoria;

EstadosGestionados estados_de_prueba() {
    EstadosGestionados estados;
    estados.gestionar(std::make_shared<Productos>());
    return estados;
}

// Creates a main window with two product views, one whose label is the bare prefix and one
// unrelated view, and fills every registry field with distinct values.
struct ConProductos {
    prueba::CarpetaTemporal carpeta;
    AplicacionEnMemoria app{carpeta.carpetas(), estados_de_prueba()};
    std::shared_ptr<Productos> productos = app.estado<Productos>();

    ConProductos() {
        auto principal = app.anadir_ventana("main");
        for (std::string etiqueta : {"producto-crm", "producto-correo", "producto-", "otra"}) {
            DescripcionVista d;
            d.etiqueta = etiqueta;
            EXPECT_TRUE(app.crear_vista(*principal, d));
        }
        productos->vistas.con([](EstadoDeVistas& v) {
            v.zona = Zona{0, 80, 800, 600};
            v.abiertos = {"crm", "correo"};
            v.activo = "correo";
            v.hosts = {"crm.quenlora.example"};
            v.creando = {"tareas"};
            v.cargados = {"crm", "correo"};
            v.secuencia = 9;
            v.oculto = true;
        });
        productos->zoom.con([](double& z) { z = 1.5; });
    }
};

TEST(Productos, TrasCerrarSesionNoQuedaProductoNiUltimoProductoNiDatosDeNavegacion) {
    ConProductos c;
    auto ruta = *c.app.carpetas().configuracion / "ultimo-producto";
    ASSERT_TRUE(archivo::crear_carpetas(ruta.parent_path()));
    ASSERT_TRUE(archivo::escribir_atomico(ruta, "crm"));
    // Makes closing the crm view fail, to show that the cleanup goes on past a failed close.
    c.app.vista_en_memoria("producto-crm")->fallos().fallar("cerrar", "ocupada");

    limpiar_tras_cerrar_sesion(c.app, *c.productos);

    // Every label that starts with the prefix is a product view (the panel's keys are taken
    // as sent, even an empty one); a failed close is let be.
    EXPECT_TRUE(c.app.vista("producto-crm"));
    EXPECT_FALSE(c.app.vista("producto-correo"));
    EXPECT_FALSE(c.app.vista("producto-"));
    EXPECT_TRUE(c.app.vista("otra"));
    EXPECT_FALSE(std::filesystem::exists(ruta));
    // The main view records exactly one operation: clearing its browsing data.
    EXPECT_EQ(c.app.vista_en_memoria("main")->bitacora().operaciones(),
              std::vector<std::string>{"borrar_datos_de_navegacion"});
    auto v = c.productos->vistas.copia();
    EXPECT_FALSE(v.activo);
    EXPECT_TRUE(v.abiertos.empty());
    EXPECT_TRUE(v.cargados.empty());
    EXPECT_FALSE(v.oculto);
    EXPECT_EQ(v.zona, (Zona{0, 80, 800, 600}));
    EXPECT_EQ(v.hosts, std::set<std::string>{"crm.quenlora.example"});
    EXPECT_EQ(v.creando, std::set<std::string>{"tareas"});
    EXPECT_EQ(v.secuencia, 9u);
    EXPECT_EQ(c.productos->zoom.copia(), 1.5);
}

TEST(Productos, CerrarSesionSinUltimoProductoNiVistaPrincipalTerminaIgual) {
    prueba::CarpetaTemporal carpeta;
    AplicacionEnMemoria app(carpeta.carpetas(), estados_de_prueba());
    limpiar_tras_cerrar_sesion(app, *app.estado<Productos>());
    // All three folders are errors, so there is no configuration path for the last-product file.
    Carpetas sin_carpetas{std::unexpected("sin HOME"), std::unexpected("sin HOME"),
                          std::unexpected("sin HOME")};
    AplicacionEnMemoria sin_hogar(sin_carpetas, estados_de_prueba());
    limpiar_tras_cerrar_sesion(sin_hogar, *sin_hogar.estado<Productos>());
    // Reaching this point shows that both calls return: one with no main window, one without
    // folders.
    SUCCEED();
}

} // namespace
} // namespace quenlora

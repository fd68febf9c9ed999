#include <thread>

#include <gtest/gtest.h>

#include "apoyo/app_en_memoria.hpp"
#include "plataforma/memoria/aplicacion.hpp"

namespace quenlora {
namespace {

using memoria::AplicacionEnMemoria;

TEST(PlataformaEnMemoria, LasOperacionesDeVentanasYVistasCorrenEnElHiloPrincipal) {
    AplicacionEnMemoria app;
    auto principal = app.anadir_ventana("main");
    std::thread::id hilo_del_manejador;
    DescripcionVista d;
    d.etiqueta = "producto-crm";
    d.al_navegar = [&](const std::string&) {
        hilo_del_manejador = std::this_thread::get_id();
        return app.es_hilo_principal();
    };
    ASSERT_TRUE(app.crear_vista(*principal, d));
    // Asked from a runtime task, answered by the main thread while the task waits.
    std::promise<bool> desde_tarea;
    auto f = desde_tarea.get_future();
    app.tiempo_de_ejecucion().lanzar([&] {
        desde_tarea.set_value(
            app.vista_en_memoria("producto-crm")->simular_navegacion("https://crm.prueba/"));
    });
    EXPECT_TRUE(prueba::obtener(f));
    EXPECT_NE(hilo_del_manejador, std::this_thread::get_id());
    EXPECT_TRUE(en_hilo_principal_y_esperar(app, [&] { return app.es_hilo_principal(); }));
}

TEST(PlataformaEnMemoria, LoQueEsperaAlNavegadorSeNiegaEnElHiloPrincipalComoEnLaVentana) {
    AplicacionEnMemoria app;
    app.anadir_ventana("main");
    auto vista = app.vista_en_memoria("main");
    vista->fijar_cookies("https://crm.prueba/", {Cookie{"s", "1"}});
    const std::string negado(texto_espera_en_hilo_principal);
    EXPECT_EQ(
        en_hilo_principal_y_esperar(app, [&] { return vista->cookies("https://crm.prueba/"); }),
        std::unexpected(negado));
    EXPECT_EQ(en_hilo_principal_y_esperar(app, [&] { return vista->borrar_datos_de_navegacion(); }),
              std::unexpected(negado));
    // Off the main thread both go through, and nothing was cleared by the refused call.
    EXPECT_EQ(vista->cookies("https://crm.prueba/")->size(), 1u);
    EXPECT_TRUE(vista->borrar_datos_de_navegacion());
    EXPECT_TRUE(vista->cookies("https://crm.prueba/")->empty());
}

TEST(PlataformaEnMemoria, UnaOperacionFallaConElTextoPedidoHastaQueSeRepara) {
    AplicacionEnMemoria app;
    auto principal = app.anadir_ventana("main");
    principal->fallos().fallar("ocultar", "el gestor de ventanas no responde");
    auto r = principal->ocultar();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "el gestor de ventanas no responde");
    EXPECT_TRUE(principal->visible());
    principal->fallos().reparar("ocultar");
    EXPECT_TRUE(principal->ocultar());
    EXPECT_FALSE(principal->visible());
    EXPECT_EQ(principal->bitacora().operaciones(),
              (std::vector<std::string>{"ocultar", "ocultar"}));
}

TEST(PlataformaEnMemoria, DestruirUnaVentanaSeLlevaSusVistas) {
    AplicacionEnMemoria app;
    auto principal = app.anadir_ventana("main");
    DescripcionVista d;
    d.etiqueta = "producto-crm";
    ASSERT_TRUE(app.crear_vista(*principal, d));
    EXPECT_EQ(app.vistas().size(), 2u);
    EXPECT_TRUE(principal->destruir());
    EXPECT_FALSE(app.ventana("main"));
    EXPECT_TRUE(app.vistas().empty());
    EXPECT_FALSE(principal->mostrar());
}

TEST(PlataformaEnMemoria, LaVentanaCreadaLlevaSuVistaConLaPagina) {
    AplicacionEnMemoria app;
    DescripcionVentana d;
    d.etiqueta = "calculadora";
    d.pagina = "index.html?utilidad=calculadora";
    ASSERT_TRUE(app.crear_ventana(d));
    EXPECT_FALSE(app.crear_ventana(d));
    EXPECT_EQ(app.vista("calculadora")->direccion().value_or(""),
              "index.html?utilidad=calculadora");
    app.fallos().fallar("crear_ventana", "sin pantalla");
    d.etiqueta = "otra";
    auto r = app.crear_ventana(d);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "sin pantalla");
}

TEST(PlataformaEnMemoria, LosEventosQuedanAnotadosYLlegaALosOyentesDeLaAplicacion) {
    AplicacionEnMemoria app;
    std::vector<Json> oidos;
    app.escuchar("producto-listo", [&](const Json& c) { oidos.push_back(c); });
    ASSERT_TRUE(app.emitir("producto-listo", "crm"));
    ASSERT_TRUE(app.emitir_a("main", "correo-no-leidos", Json{{"correo", nullptr}}));
    auto e = app.emisiones();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_FALSE(e[0].destino);
    EXPECT_EQ(e[1].destino, "main");
    EXPECT_EQ(oidos, std::vector<Json>{"crm"});
}

} // namespace
} // namespace quenlora

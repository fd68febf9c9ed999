// A real download in a WebKit web view: the download policy chooses where it lands in the
// Downloads folder, and the main window's page hears of each download once.

#include <fstream>

#include "dobles/autoridad_de_prueba.hpp"
#include "dobles/servidor_de_prueba.hpp"
#include "espacio/descargas.hpp"
#include "espacio/productos_estado.hpp"
#include "programa_de_prueba.hpp"

namespace quenlora::prueba {
namespace {

RespuestaDePrueba archivo(const std::string& nombre, const std::string& contenido) {
    RespuestaDePrueba r;
    r.cabeceras = {{"Content-Type", "application/octet-stream"},
                   {"Content-Disposition", "attachment; filename=\"" + nombre + "\""}};
    r.cuerpo = contenido;
    return r;
}

// The product is on 127.0.0.1; the doubles' certificates come from the test's own authority.
void preparar(AplicacionGtk& app) {
    app.estado<Productos>()->vistas.con([](EstadoDeVistas& v) { v.hosts = {"127.0.0.1"}; });
    app.en_hilo_principal_y_esperar([&] {
        webkit_website_data_manager_set_tls_errors_policy(
            webkit_web_context_get_website_data_manager(app.perfil().contexto()),
            WEBKIT_TLS_ERRORS_POLICY_IGNORE);
    });
}

// A product view whose downloads go through the download policy.
void abrir_vista_que_descarga(AplicacionGtk& app, const std::string& etiqueta,
                              const std::string& direccion) {
    DescripcionVista d;
    d.etiqueta = etiqueta;
    d.direccion = direccion;
    d.ancho = 200;
    d.alto = 200;
    d.al_descargar = [&app](EventoDescarga& e) { return gestionar_descarga(app, e); };
    ASSERT_TRUE(app.crear_vista(*app.ventana("main"), std::move(d)).has_value());
}

TEST(DescargasGtk, UnaDescargaDeUnaVistaDeProductoLlegaALaCarpetaDeDescargas) {
    Usuario usuario;
    AutoridadDePrueba autoridad;
    ServidorDePrueba servidor(autoridad);
    servidor.responder("GET", "/informe", archivo("informe.pdf", "%PDF-1.4 prueba"));
    servidor.responder("GET", "/instalador", archivo("setup.exe", "MZ"));
    // A Windows program whose name says nothing of it.
    servidor.responder("GET", "/factura",
                       archivo("factura", std::string("MZ\x90\x00\x03\x00\x00\x00", 8)));
    const auto descargas = usuario.home() / "Downloads";
    std::filesystem::create_directories(descargas);
    std::ofstream(descargas / "informe.pdf") << "anterior";

    auto avisos = [&] { return lineas_de(usuario.registro(), "prueba"); };
    auto contar = [&](const std::string& linea) {
        auto l = avisos();
        return std::count(l.begin(), l.end(), linea);
    };
    const std::string rechazada = R"(descarga {"nombre":"setup.exe","ok":false,"bloqueada":true})";
    const std::string terminada =
        R"(descarga {"nombre":"informe (1).pdf","ok":true,"bloqueada":false})";
    const std::string programa = R"(descarga {"nombre":"factura","ok":false,"bloqueada":true})";

    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        ASSERT_TRUE(esperar_que([&] { return contar("lista") == 1; }));
        preparar(app);
        auto abrir = [&](const std::string& etiqueta, const std::string& ruta) {
            abrir_vista_que_descarga(app, etiqueta, servidor.origen() + ruta);
        };
        abrir("producto-uno", "/instalador");
        ASSERT_TRUE(esperar_que([&] { return contar(rechazada) == 1; }));
        abrir("producto-dos", "/informe");
        ASSERT_TRUE(esperar_que([&] { return contar(terminada) == 1; }));
        abrir("producto-tres", "/factura");
        ASSERT_TRUE(esperar_que([&] { return contar(programa) == 1; }));
        Json recientes = documentos_recientes(*app.estado<Descargas>());
        EXPECT_EQ(recientes, Json::parse(R"([{"id":0,"nombre":"informe (1).pdf"}])"));
        app.salir(0);
    });

    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(contar(rechazada), 1);
    EXPECT_EQ(contar(terminada), 1);
    EXPECT_EQ(avisos().size(), 5u); // storage, ready, the three downloads
    EXPECT_FALSE(std::filesystem::exists(descargas / "factura"));
    std::ifstream nuevo(descargas / "informe (1).pdf");
    std::string contenido((std::istreambuf_iterator<char>(nuevo)), {});
    EXPECT_EQ(contenido, "%PDF-1.4 prueba");
    std::ifstream anterior(descargas / "informe.pdf");
    std::string viejo((std::istreambuf_iterator<char>(anterior)), {});
    EXPECT_EQ(viejo, "anterior");
    EXPECT_FALSE(std::filesystem::exists(descargas / "setup.exe"));
}

// The file comes from where the last redirect led, and that address decides whether it may come
// (an allowed host that redirects elsewhere lets nothing through); a name longer than a Linux
// file name is cut to one the file system takes, with room for the numbered copy of a second
// download of the same name while WebKit writes it under its temporary suffix.
TEST(DescargasGtk, CuentaElOrigenDeLaUltimaRedireccionYUnNombreLargoCabe) {
    Usuario usuario;
    AutoridadDePrueba autoridad;
    ServidorDePrueba servidor(autoridad);
    ServidorDePrueba fuera(autoridad, 2);
    std::string largo, codificado, cabe;
    for (int i = 0; i < 100; ++i) {
        largo += "文";
        codificado += "%E6%96%87";
        if (i < 75) cabe += "文";
    }
    RespuestaDePrueba con_nombre_largo = archivo("x", "%PDF largo");
    con_nombre_largo.cabeceras[1].second = "attachment; filename*=UTF-8''" + codificado + ".pdf";
    servidor.responder("GET", "/largo", con_nombre_largo);
    RespuestaDePrueba redireccion;
    redireccion.estado = 302;
    redireccion.cabeceras = {{"Location", fuera.origen() + "/informe"}};
    servidor.responder("GET", "/redirigida", redireccion);
    fuera.responder("GET", "/informe", archivo("informe.pdf", "%PDF de fuera"));
    const auto descargas = usuario.home() / "Downloads";

    auto contar = [&](const std::string& linea) {
        auto l = lineas_de(usuario.registro(), "prueba");
        return std::count(l.begin(), l.end(), linea);
    };
    const std::string rechazada =
        R"(descarga {"nombre":"informe.pdf","ok":false,"bloqueada":true})";
    const std::string terminada =
        R"(descarga {"nombre":")" + cabe + R"(.pdf","ok":true,"bloqueada":false})";
    const std::string copia =
        R"(descarga {"nombre":")" + cabe + R"( (1).pdf","ok":true,"bloqueada":false})";

    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        ASSERT_TRUE(esperar_que([&] { return contar("lista") == 1; }));
        preparar(app);
        abrir_vista_que_descarga(app, "producto-uno", servidor.origen() + "/redirigida");
        abrir_vista_que_descarga(app, "producto-dos", servidor.origen() + "/largo");
        ASSERT_TRUE(esperar_que([&] { return contar(rechazada) == 1 && contar(terminada) == 1; }));
        abrir_vista_que_descarga(app, "producto-tres", servidor.origen() + "/largo");
        ASSERT_TRUE(esperar_que([&] { return contar(copia) == 1; }));
        app.salir(0);
    });

    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(contar(rechazada), 1);
    EXPECT_EQ(contar(terminada), 1);
    EXPECT_FALSE(std::filesystem::exists(descargas / "informe.pdf"));
    std::ifstream guardado(descargas / (cabe + ".pdf"));
    std::string contenido((std::istreambuf_iterator<char>(guardado)), {});
    EXPECT_EQ(contenido, "%PDF largo");
    std::ifstream segunda(descargas / (cabe + " (1).pdf"));
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(segunda)), {}), "%PDF largo");
}

} // namespace
} // namespace quenlora::prueba

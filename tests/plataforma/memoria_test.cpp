/*
 * Tests the in-memory platform used by other tests: AplicacionEnMemoria holds windows and web
 * views, runs work on a main thread and runtime tasks, and keeps a per-operation failure switch, a
 * log of operations and a record of emitted events. Most tests add or create windows, act on them,
 * then check results, visibility, the log or emitted events.
 */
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
    // The handler returns whether it runs on the main thread, so a true from simular_navegacion
    // shows the call was passed to that thread.
    d.al_navegar = [&](const Navegacion&) {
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
    // The main thread here is not the test thread.
    EXPECT_NE(hilo_del_manejador, std::this_thread::get_id());
    EXPECT_EQ(app.en_hilo_principal_y_esperar([&] { return app.es_hilo_principal(); }), true);
}

TEST(PlataformaEnMemoria, ConLaColaDelHiloPrincipalCerradaLaEsperaAcabaConUnError) {
    using Entero = std::expected<int, std::string>;
    using Texto = std::expected<std::string, std::string>;
    // ejecutar runs a callable on this thread and wraps its result in std::expected.
    memoria::HiloPrincipalEnMemoria hilo;
    EXPECT_EQ(hilo.ejecutar([&] { return hilo.es_este_hilo(); }), true);
    EXPECT_EQ(hilo.ejecutar([] { return 7; }), Entero(7));
    // After detener, each ejecutar answers texto_cerrado, whatever the callable returns.
    hilo.detener();
    const std::unexpected<std::string> cerrada(std::string(HiloPrincipal::texto_cerrado));
    EXPECT_EQ(hilo.ejecutar([] {}), cerrada);
    EXPECT_EQ(hilo.ejecutar([] { return 7; }), cerrada);
    // A callable that already returns an expected yields that same expected type, not one nested
    // inside another.
    EXPECT_EQ(hilo.ejecutar([]() -> Texto { return "x"; }), cerrada);
}

TEST(PlataformaEnMemoria, LoQueEsperaAlNavegadorSeNiegaEnElHiloPrincipalComoEnLaVentana) {
    AplicacionEnMemoria app;
    app.anadir_ventana("main");
    auto vista = app.vista_en_memoria("main");
    vista->fijar_cookies("https://crm.prueba/", {Cookie{"s", "1"}});
    // Waiting on the main thread for cookies or for clearing browsing data is refused with this
    // text.
    const std::string negado(texto_espera_en_hilo_principal);
    EXPECT_EQ(
        app.en_hilo_principal_y_esperar([&] { return vista->cookies("https://crm.prueba/"); }),
        std::unexpected(negado));
    EXPECT_EQ(app.en_hilo_principal_y_esperar([&] { return vista->borrar_datos_de_navegacion(); }),
              std::unexpected(negado));
    // Off the main thread both go through, and nothing was cleared by the refused call.
    EXPECT_EQ(vista->cookies("https://crm.prueba/")->size(), 1u);
    EXPECT_TRUE(vista->borrar_datos_de_navegacion());
    EXPECT_TRUE(vista->cookies("https://crm.prueba/")->empty());
}

TEST(PlataformaEnMemoria, UnaOperacionFallaConElTextoPedidoHastaQueSeRepara) {
    AplicacionEnMemoria app;
    auto principal = app.anadir_ventana("main");
    // Failures are switched on by operation name and return the given text until repaired.
    principal->fallos().fallar("ocultar", "el gestor de ventanas no responde");
    auto r = principal->ocultar();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "el gestor de ventanas no responde");
    // The failed ocultar left the window shown.
    EXPECT_TRUE(principal->visible());
    principal->fallos().reparar("ocultar");
    EXPECT_TRUE(principal->ocultar());
    EXPECT_FALSE(principal->visible());
    // The log holds both calls, the failed one included.
    EXPECT_EQ(principal->bitacora().operaciones(),
              (std::vector<std::string>{"ocultar", "ocultar"}));
}

TEST(PlataformaEnMemoria, DestruirUnaVentanaSeLlevaSusVistas) {
    AplicacionEnMemoria app;
    auto principal = app.anadir_ventana("main");
    DescripcionVista d;
    d.etiqueta = "producto-crm";
    ASSERT_TRUE(app.crear_vista(*principal, d));
    // Two views: the window's own "main" view and "producto-crm".
    EXPECT_EQ(app.vistas().size(), 2u);
    EXPECT_TRUE(principal->destruir());
    EXPECT_FALSE(app.ventana("main"));
    EXPECT_TRUE(app.vistas().empty());
    // Once destroyed, the window's operations fail.
    EXPECT_FALSE(principal->mostrar());
    // Gone by label, still alive for whoever holds it, and no home for a new web view.
    EXPECT_EQ(principal->etiqueta(), "main");
    d.etiqueta = "producto-correo";
    EXPECT_EQ(app.crear_vista(*principal, d).error(), "la ventana ya no existe");
}

TEST(PlataformaEnMemoria, LaVentanaCreadaLlevaSuVistaConLaPagina) {
    AplicacionEnMemoria app;
    DescripcionVentana d;
    d.etiqueta = "calculadora";
    d.pagina = "index.html?utilidad=calculadora";
    ASSERT_TRUE(app.crear_ventana(d));
    EXPECT_FALSE(app.crear_ventana(d));
    // The page is placed after the app's own scheme and host to form the view's address.
    EXPECT_EQ(app.vista("calculadora")->direccion().value_or(""),
              "quenlora-app://localhost/index.html?utilidad=calculadora");
    // The app has its own failure switches, separate from each window's.
    app.fallos().fallar("crear_ventana", "sin pantalla");
    d.etiqueta = "otra";
    auto r = app.crear_ventana(d);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "sin pantalla");
}

TEST(Aplicacion, UnaEtiquetaEnUsoSeRechaza) {
    AplicacionEnMemoria app;
    auto principal = app.anadir_ventana("main");
    DescripcionVista producto;
    producto.etiqueta = "producto-crm";
    ASSERT_TRUE(app.crear_vista(*principal, producto));
    EXPECT_EQ(app.crear_vista(*principal, producto).error(), "ya existe una vista producto-crm");
    // A window may not take the label of a web view either.
    DescripcionVentana ventana;
    ventana.etiqueta = "producto-crm";
    // Windows and views share one set of labels.
    EXPECT_EQ(app.crear_ventana(ventana).error(), "ya existe una ventana producto-crm");
    ventana.etiqueta = "main";
    EXPECT_EQ(app.crear_ventana(ventana).error(), "ya existe una ventana main");
}

TEST(PlataformaEnMemoria, LosEventosQuedanAnotadosYLlegaALosOyentesDeLaAplicacion) {
    AplicacionEnMemoria app;
    std::vector<Json> oidos;
    app.escuchar("producto-listo", [&](const Json& c) { oidos.push_back(c); });
    ASSERT_TRUE(app.emitir("producto-listo", "crm"));
    ASSERT_TRUE(app.emitir_a("main", "correo-no-leidos", Json{{"correo", nullptr}}));
    auto e = app.emisiones();
    ASSERT_EQ(e.size(), 2u);
    // emitir records no destination; emitir_a records the window's label.
    EXPECT_FALSE(e[0].destino);
    EXPECT_EQ(e[1].destino, "main");
    // The app listener got only the event it listens to.
    EXPECT_EQ(oidos, std::vector<Json>{"crm"});
}

} // namespace
} // namespace quenlora

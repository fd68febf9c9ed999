// The view commands through the page's path, placement and readiness.

#include <cmath>
#include <limits>
#include <tuple>

#include <gtest/gtest.h>

#include "apoyo_espacio.hpp"
#include "espacio/productos.hpp"
#include "espacio/zona.hpp"

namespace quenlora {
namespace {

using namespace std::chrono_literals;
using prueba::invocar;
using Operaciones = std::vector<std::string>;

// x 10.4 and y 80.5 round to the position 10,81 seen in the view logs.
const Json zona = {{"x", 10.4}, {"y", 80.5}, {"ancho", 800}, {"alto", 600}};
const Resultado nulo = Json(nullptr);

// Returns each emitted payload for the named event in emission order, as JSON text, so a string
// payload "crm" reads back with its quotes.
std::vector<std::string> eventos_de(const memoria::AplicacionEnMemoria& app,
                                    const std::string& nombre) {
    std::vector<std::string> cargas;
    for (const auto& e : app.emisiones())
        if (e.evento == nombre) cargas.push_back(e.carga.dump());
    return cargas;
}

// With no active product every command still answers null; the state it carries is kept for later:
// the hide request number, the area, and the zoom clamped from 3 to 2.0.
TEST(VistasDeProducto, SinProductoActivoCadaOrdenContestaNullYSoloGuardaLoSuyo) {
    prueba::ConEspacio c;
    auto crm = c.crear_vista_de("crm");
    for (const auto& [orden, argumentos] : std::vector<std::pair<std::string, Json>>{
             {"atras_producto", Json::object()},
             {"recargar_producto", Json::object()},
             {"ocultar_producto", {{"secuencia", 4}}},
             {"mover_producto", {{"zona", zona}}},
             {"enfocar_producto", Json::object()},
             {"zoom_producto", {{"zoom", 3}}},
             {"cerrar_producto", Json::object()},
         }) {
        SCOPED_TRACE(orden);
        EXPECT_EQ(invocar(c.app, orden, argumentos), nulo);
    }
    // cerrar_producto came last and forgot the hidden mark, not the request number.
    EXPECT_FALSE(c.productos.esta_oculto());
    EXPECT_EQ(c.productos.vistas.copia().secuencia, 4u);
    EXPECT_EQ(c.productos.zona_guardada(), (Zona{10.4, 80.5, 800, 600}));
    EXPECT_EQ(c.productos.zoom_productos(), 2.0);
    // Only the zoom reached the inactive view, before it was closed with the others.
    EXPECT_EQ(crm->bitacora().operaciones(), (Operaciones{"fijar_zoom 2.000000", "cerrar"}));
}

// Each command reaches only the active product's view, and in the logged order; moving sets the
// position before the size.
TEST(VistasDeProducto, LasOrdenesActuanSobreLaVistaDelProductoActivo) {
    prueba::ConEspacio c;
    auto crm = c.crear_vista_de("crm");
    auto correo = c.crear_vista_de("correo");
    (void)c.productos.fijar_activo("crm");
    EXPECT_EQ(invocar(c.app, "atras_producto"), nulo);
    EXPECT_EQ(invocar(c.app, "recargar_producto"), nulo);
    EXPECT_EQ(invocar(c.app, "mover_producto", {{"zona", zona}}), nulo);
    EXPECT_EQ(invocar(c.app, "enfocar_producto"), nulo);
    EXPECT_EQ(invocar(c.app, "ocultar_producto"), nulo);
    EXPECT_EQ(crm->bitacora().operaciones(),
              (Operaciones{"ejecutar_script history.back()", "recargar", "fijar_posicion 10,81",
                           "fijar_tamano 800x600", "enfocar", "ocultar"}));
    EXPECT_TRUE(correo->bitacora().operaciones().empty());
}

// A failed shell operation comes back as an internal error carrying the operation's message; for
// mover_producto the failure is injected into the size, after the position succeeded.
TEST(VistasDeProducto, UnFalloDelShellSeContestaComoInterno) {
    prueba::ConEspacio c;
    auto crm = c.crear_vista_de("crm");
    (void)c.productos.fijar_activo("crm");
    for (const auto& [orden, operacion, argumentos] :
         std::vector<std::tuple<std::string, std::string, Json>>{
             {"atras_producto", "ejecutar_script", Json::object()},
             {"recargar_producto", "recargar", Json::object()},
             {"ocultar_producto", "ocultar", Json::object()},
             {"enfocar_producto", "enfocar", Json::object()},
             {"mover_producto", "fijar_tamano", {{"zona", zona}}},
         }) {
        SCOPED_TRACE(orden);
        crm->fallos().fallar(operacion, "la vista no responde");
        EXPECT_EQ(invocar(c.app, orden, argumentos), prueba::error_interno("la vista no responde"));
        // Repairing after each case lets the next command start with no injected failure.
        crm->fallos().reparar(operacion);
    }
    // A failed position leaves the size alone.
    crm->bitacora().limpiar();
    crm->fallos().fallar("fijar_posicion", "sin ventana");
    EXPECT_EQ(invocar(c.app, "mover_producto", {{"zona", zona}}),
              prueba::error_interno("sin ventana"));
    EXPECT_EQ(crm->bitacora().operaciones(), Operaciones{"fijar_posicion 10,81"});
}

// Hide and show requests carry the main page's request number: a request older than the last one
// accepted is ignored, while one equal to it is accepted, so 8 leaves the view shown and 9 hides
// it.
TEST(VistasDeProducto, UnaPeticionDeOcultarAntiguaDejaLaVistaVisible) {
    prueba::ConEspacio c;
    auto crm = c.crear_vista_de("crm");
    (void)crm->mostrar();
    (void)c.productos.fijar_activo("crm");
    // The main window's page showed the product with its ninth request.
    ASSERT_TRUE(
        c.productos.fijar_oculto(false, 9, c.app.vista("main")->documento().emisor().numero));
    EXPECT_EQ(invocar(c.app, "ocultar_producto", {{"secuencia", 8}}), nulo);
    EXPECT_TRUE(crm->visible());
    EXPECT_FALSE(c.productos.esta_oculto());
    EXPECT_EQ(invocar(c.app, "ocultar_producto", {{"secuencia", 9}}), nulo);
    EXPECT_FALSE(crm->visible());
    EXPECT_TRUE(c.productos.esta_oculto());
}

// Requests are ordered per page emitter: after al_interrumpirse_la_interfaz the old emitter's
// requests are refused even with a higher number, and a reloaded page gets a new, larger emitter
// number whose count starts again from 1.
TEST(VistasDeProducto, LaInterfazCargadaDeNuevoNoQuedaBajoElProductoYCuentaSusPeticionesDesdeUno) {
    prueba::ConEspacio c;
    auto crm = c.crear_vista_de("crm");
    auto principal = c.app.vista("main");
    const std::uint64_t antes = principal->documento().emisor().numero;
    // The page showed the CRM after eight requests of its own; then its web process ended.
    ASSERT_TRUE(c.productos.fijar_oculto(false, 9, antes));
    (void)c.productos.fijar_activo("crm");
    (void)crm->mostrar();
    // The ended page may have left the product on top, so the view is hidden and marked hidden.
    al_interrumpirse_la_interfaz(c.app, c.productos, antes);
    EXPECT_FALSE(crm->visible());
    EXPECT_TRUE(c.productos.esta_oculto());
    // An opening that the ended page asked for and that finishes only now shows nothing.
    EXPECT_FALSE(c.productos.fijar_oculto(false, 10, antes));
    EXPECT_TRUE(c.productos.esta_oculto());

    // The page loaded again numbers its requests from 1: it opens the CRM and goes home.
    principal->documento().confirmar(principal->documento().direccion());
    const std::uint64_t despues = principal->documento().emisor().numero;
    ASSERT_GT(despues, antes);
    ASSERT_TRUE(c.productos.fijar_oculto(false, 1, despues));
    (void)crm->mostrar();
    EXPECT_EQ(invocar(c.app, "ocultar_producto", {{"secuencia", 2}}), nulo);
    EXPECT_FALSE(crm->visible());
    EXPECT_TRUE(c.productos.esta_oculto());
    // Within the new page, an older request stays stale.
    EXPECT_FALSE(c.productos.fijar_oculto(false, 1, despues));
}

// The zoom is clamped to the range 0.5 to 2.0; a value that is not a finite number, including the
// string "1.5", null, an array, or 1e308 * 10 overflowing to infinity, falls back to 1.0. The main
// window's view never changes.
TEST(VistasDeProducto, ElZoomSeLimitaYLlegaATodasLasVistasDeProducto) {
    struct Caso {
        Json zoom;
        double aplicado;
    };
    const Caso casos[] = {
        {3, 2.0},  {0.25, 0.5},  {1.25, 1.25},   {2.0, 2.0},           {0.5, 0.5},
        {-1, 0.5}, {"1.5", 1.0}, {nullptr, 1.0}, {Json::array(), 1.0}, {1e308 * 10, 1.0},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.zoom.dump());
        prueba::ConEspacio c;
        auto crm = c.crear_vista_de("crm");
        auto correo = c.crear_vista_de("correo");
        // The "correo" view refuses the zoom, yet the stored value and the other two views still
        // change.
        correo->fallos().fallar("fijar_zoom", "ocupada");
        auto tercera = c.crear_vista_de("tareas");
        EXPECT_EQ(invocar(c.app, "zoom_producto", {{"zoom", caso.zoom}}), nulo);
        EXPECT_EQ(c.productos.zoom_productos(), caso.aplicado);
        // One view's failure does not stop the others.
        EXPECT_EQ(crm->zoom(), caso.aplicado);
        EXPECT_EQ(tercera->zoom(), caso.aplicado);
        EXPECT_EQ(c.app.vista_en_memoria("main")->zoom(), 1.0);
    }
}

// Closing closes every product view but not the main window, leaves no active product and empties
// the open list.
TEST(VistasDeProducto, CerrarProductoCierraTodasLasVistasDeProductoYNoDejaActivo) {
    prueba::ConEspacio c;
    auto crm = c.crear_vista_de("crm");
    auto correo = c.crear_vista_de("correo");
    c.productos.pasar_al_final("crm");
    c.productos.pasar_al_final("correo");
    (void)c.productos.fijar_activo("correo");
    EXPECT_EQ(invocar(c.app, "cerrar_producto"), nulo);
    EXPECT_TRUE(crm->cerrada());
    EXPECT_TRUE(correo->cerrada());
    EXPECT_TRUE(c.app.vista("main"));
    EXPECT_EQ(c.productos.producto_activo(), std::nullopt);
    EXPECT_TRUE(c.productos.vistas.copia().abiertos.empty());
    // Eviction closes one view only.
    auto tareas = c.crear_vista_de("tareas");
    auto fichajes = c.crear_vista_de("fichajes");
    // cerrar_webview_producto closes only the named view; an unknown key closes nothing.
    cerrar_webview_producto(c.app, "tareas");
    cerrar_webview_producto(c.app, "inexistente");
    EXPECT_TRUE(tareas->cerrada());
    EXPECT_FALSE(fichajes->cerrada());
}

// Positions round half away from zero (-0.5 to -1, 2.5 to 3, -2.5 to -3) and sizes are at least 1
// pixel. NaN gives 0 for a position and 1 for a size; infinities and values past range saturate to
// the 32-bit signed limits for position and to 4294967295 for width, while a negative height
// becomes 1.
TEST(VistasDeProducto, LaColocacionRedondeaYDaAlMenosUnPixel) {
    struct Caso {
        Zona zona;
        Colocacion esperada;
    };
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    const Caso casos[] = {
        {{-0.5, 2.5, 0.4, 0.6}, {-1, 3, 1, 1}},
        {{0.49, -2.5, 800.5, 599.49}, {0, -3, 801, 599}},
        {{nan, nan, nan, nan}, {0, 0, 1, 1}},
        {{-inf, inf, inf, -inf}, {-2147483647 - 1, 2147483647, 4294967295u, 1}},
        {{3e9, -3e9, 5e9, -7}, {2147483647, -2147483647 - 1, 4294967295u, 1}},
        {{0, 0, 0, 0}, {0, 0, 1, 1}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.zona.x << "," << caso.zona.y << " "
                                        << caso.zona.ancho << "x" << caso.zona.alto);
        EXPECT_EQ(colocacion_de_zona(caso.zona), caso.esperada);
    }
}

// An object may carry extra fields, which are ignored; an array must have exactly four numbers.
// The error text names the wrong length, the missing field or the wrong type.
TEST(VistasDeProducto, LaZonaSeLeeComoObjetoOListaDeCuatroNumeros) {
    struct Caso {
        Json valor;
        std::expected<Zona, std::string> esperado;
    };
    const Caso casos[] = {
        {{{"x", 1}, {"y", 2.5}, {"ancho", 3}, {"alto", 4}, {"otra", "x"}}, Zona{1, 2.5, 3, 4}},
        {Json::array({1, 2, 3, 4}), Zona{1, 2, 3, 4}},
        {Json::array({1, 2, 3}),
         std::unexpected("invalid length 3, expected struct Zona with 4 elements")},
        {Json::array({1, 2, 3, 4, 5}),
         std::unexpected("invalid length 5, expected struct Zona with 4 elements")},
        {{{"x", 1}, {"y", 2}, {"ancho", 3}}, std::unexpected("missing field `alto`")},
        {{{"x", 1}, {"y", nullptr}, {"ancho", 3}, {"alto", 4}},
         std::unexpected("invalid type: null, expected f64 in field `y`")},
        {"zona", std::unexpected("invalid type: a string, expected struct Zona")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.valor.dump());
        EXPECT_EQ(zona_desde_json(caso.valor), caso.esperado);
    }
}

// The area sent while the page was still loading is applied when it becomes ready: position, then
// size, then show, followed by a producto-listo event carrying the key.
TEST(VistasDeProducto, UnaPaginaListaSeMuestraEnLaZonaGuardadaYSeAnuncia) {
    prueba::ConEspacio c;
    auto crm = c.crear_vista_de("crm");
    (void)c.productos.fijar_activo("crm");
    // The area stored while no view was there is where the view appears.
    EXPECT_EQ(invocar(c.app, "mover_producto", {{"zona", Json::array({0, 80, 1024, 700})}}), nulo);
    crm->bitacora().limpiar();
    marcar_producto_listo(c.app, "crm");
    EXPECT_TRUE(c.productos.esta_cargado("crm"));
    EXPECT_EQ(crm->bitacora().operaciones(),
              (Operaciones{"fijar_posicion 0,80", "fijar_tamano 1024x700", "mostrar"}));
    EXPECT_EQ(eventos_de(c.app, "producto-listo"), std::vector<std::string>{R"("crm")"});
    // To every listener, not to one view.
    EXPECT_FALSE(c.app.emisiones().back().destino);
}

// Readiness is always recorded, but the view is shown and announced only when its product is
// active and not hidden; a key with no view is only recorded.
TEST(VistasDeProducto, UnaPaginaListaMientrasSeOcultaOConOtroActivoSoloQuedaCargada) {
    prueba::ConEspacio c;
    auto crm = c.crear_vista_de("crm");
    (void)c.productos.fijar_activo("correo");
    marcar_producto_listo(c.app, "crm");
    EXPECT_TRUE(c.productos.esta_cargado("crm"));

    (void)c.productos.fijar_activo("crm");
    ASSERT_TRUE(c.productos.fijar_oculto(true, 5));
    marcar_producto_listo(c.app, "crm");
    EXPECT_TRUE(crm->bitacora().operaciones().empty());
    EXPECT_FALSE(crm->visible());
    EXPECT_TRUE(eventos_de(c.app, "producto-listo").empty());

    // The view is gone: recorded, nothing shown, nothing announced.
    ASSERT_TRUE(c.productos.fijar_oculto(false, 6));
    marcar_producto_listo(c.app, "tareas");
    EXPECT_TRUE(c.productos.esta_cargado("tareas"));
    EXPECT_TRUE(eventos_de(c.app, "producto-listo").empty());
}

// Failures to place or show the view are not allowed to suppress the producto-listo event.
TEST(VistasDeProducto, LosFallosAlMostrarUnaPaginaListaNoDetienenElAnuncio) {
    prueba::ConEspacio c;
    auto crm = c.crear_vista_de("crm");
    (void)c.productos.fijar_activo("crm");
    c.productos.fijar_zona({0, 0, 10, 10});
    crm->fallos().fallar("fijar_posicion", "no");
    crm->fallos().fallar("mostrar", "no");
    marcar_producto_listo(c.app, "crm");
    EXPECT_EQ(eventos_de(c.app, "producto-listo"), std::vector<std::string>{R"("crm")"});
}

// A new view is shown after twelve seconds whether its page never loaded (tareas) or loaded
// already (crm, then announced twice).
TEST(VistasDeProducto, ElTemporizadorMarcaListaLaVistaALosDoceSegundos) {
    prueba::ConEspacio c;
    auto crm = c.crear_vista_de("crm");
    auto tareas = c.crear_vista_de("tareas");
    (void)c.productos.fijar_activo("crm");
    auto& temporizadores = c.app.tiempo_de_ejecucion().temporizadores();
    const auto antes = temporizadores.pendientes();
    // Each call schedules a twelve-second timer on the runtime; waiting for both to be pending
    // keeps the clock advances from racing the scheduling.
    marcar_listo_por_tiempo(c.app, "crm");
    marcar_listo_por_tiempo(c.app, "tareas");
    temporizadores.esperar_pendientes(antes + 2);
    c.app.reloj_monotono().avanzar(2s);
    marcar_producto_listo(c.app, "crm");
    // At 11 seconds only the manual announcement of "crm" has happened.
    c.app.reloj_monotono().avanzar(9s);
    EXPECT_EQ(eventos_de(c.app, "producto-listo").size(), 1u);
    EXPECT_FALSE(c.productos.esta_cargado("tareas"));

    // At 12 seconds both timers fire: "crm", already loaded, is announced again, and "tareas"
    // becomes loaded.
    c.app.reloj_monotono().avanzar(1s);
    prueba::esperar_a([&] {
        return eventos_de(c.app, "producto-listo").size() == 2 &&
               c.productos.esta_cargado("tareas");
    });
    EXPECT_TRUE(crm->visible());
    // Not the active product: ready, still hidden.
    EXPECT_FALSE(tareas->visible());
    EXPECT_EQ(eventos_de(c.app, "producto-listo"),
              (std::vector<std::string>{R"("crm")", R"("crm")"}));
}

} // namespace
} // namespace quenlora

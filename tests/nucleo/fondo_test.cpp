/*
 * Checks the window backdrop commands against in-memory windows and an in-memory system. The
 * backdrop kind comes from the system's build number. Enabling removes acrylic, tries mica, then
 * falls back to tinted acrylic. Disabling removes both whatever fails. Dispatched commands act on
 * the calling view's window. Every window records its operations in a log, and failures are
 * injected by operation name.
 */
#include "nucleo/fondo.hpp"

#include <gtest/gtest.h>

#include "apoyo/app_en_memoria.hpp"
#include "apoyo/carpeta_temporal.hpp"
#include "nucleo/comandos.hpp"
#include "nucleo/comandos_nucleo.hpp"

namespace quenlora {
namespace {

using memoria::AplicacionEnMemoria;
using Ops = std::vector<std::string>;

// The kind is "none" with no known build or below 22000, and "mica" from 22000 up. The cases sit
// on both sides of that boundary.
TEST(Fondo, MicaSoloDesdeLaCompilacion22000) {
    const struct {
        std::optional<std::uint32_t> compilacion;
        std::string_view tipo;
    } casos[] = {
        {std::nullopt, "none"}, {17763, "none"}, {21999, "none"}, {22000, "mica"}, {22523, "mica"}};
    for (const auto& c : casos) {
        memoria::SistemaEnMemoria sistema;
        sistema.fijar_compilacion(c.compilacion);
        EXPECT_EQ(window_backdrop_kind(sistema), c.tipo);
    }
}

// The mica call carries the theme word, and the acrylic tint differs between dark and light. A
// failed quitar_acrilico does not stop mica. When mica and acrylic both fail, the error returned
// is the acrylic failure's text.
TEST(Fondo, AlEncenderPruebaMicaYLuegoAcrilicoTintado) {
    const struct {
        const char* caso;
        bool oscuro;
        std::vector<std::string> fallan;
        Ops operaciones;
        std::optional<std::string> error;
    } casos[] = {
        {"mica oscura", true, {}, {"quitar_acrilico", "aplicar_mica oscuro"}, {}},
        {"mica clara", false, {"quitar_acrilico"}, {"quitar_acrilico", "aplicar_mica claro"}, {}},
        {"acrílico oscuro",
         true,
         {"aplicar_mica"},
         {"quitar_acrilico", "aplicar_mica oscuro", "aplicar_acrilico 18,18,20,100"},
         {}},
        {"acrílico claro",
         false,
         {"aplicar_mica"},
         {"quitar_acrilico", "aplicar_mica claro", "aplicar_acrilico 240,240,245,100"},
         {}},
        {"nada",
         true,
         {"aplicar_mica", "aplicar_acrilico"},
         {"quitar_acrilico", "aplicar_mica oscuro", "aplicar_acrilico 18,18,20,100"},
         "fallo de aplicar_acrilico"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        AplicacionEnMemoria app;
        auto ventana = app.anadir_ventana("main");
        // Failures are keyed by bare operation name, so "aplicar_mica" makes both "aplicar_mica
        // oscuro" and "aplicar_mica claro" fail.
        for (const auto& f : c.fallan)
            ventana->fallos().fallar(f, "fallo de " + f);
        auto r = window_set_backdrop(*ventana, true, c.oscuro);
        EXPECT_EQ(ventana->bitacora().operaciones(), c.operaciones);
        // Success maps to an empty optional, so one field covers both outcomes.
        EXPECT_EQ(r ? std::optional<std::string>{} : r.error(), c.error);
    }
}

// Each disable call runs quitar_acrilico then quitar_mica and reports success even when both fail.
// A second call logs the same two steps again.
TEST(Fondo, AlApagarQuitaAmbosSinFallarNuncaYRepetirloDaLoMismo) {
    AplicacionEnMemoria app;
    auto ventana = app.anadir_ventana("main");
    ventana->fallos().fallar("quitar_mica", "no había");
    ventana->fallos().fallar("quitar_acrilico", "no había");
    EXPECT_TRUE(window_set_backdrop(*ventana, false, true));
    EXPECT_TRUE(window_set_backdrop(*ventana, false, true));
    EXPECT_EQ(ventana->bitacora().operaciones(),
              (Ops{"quitar_acrilico", "quitar_mica", "quitar_acrilico", "quitar_mica"}));
}

TEST(Fondo, LasOrdenesActuanSobreLaVentanaDeLaVistaQueLlama) {
    prueba::CarpetaTemporal carpeta;
    AplicacionEnMemoria app(carpeta.carpetas());
    const TablaDeComandos tabla(filas_del_nucleo());
    app.fijar_despachador([&](Llamada& ll) { return tabla.despachar(ll); });
    auto ventana = app.anadir_ventana("calculadora");
    // A second window labelled "main" shows that the commands reach the calling view's window and
    // not the main one.
    app.anadir_ventana("main");
    // 22000 is the lowest build that reports mica.
    app.sistema_en_memoria().fijar_compilacion(22000);
    EXPECT_EQ(prueba::invocar(app, "window_backdrop_kind", Json::object(), "calculadora"),
              Resultado(Json("mica")));
    EXPECT_EQ(prueba::invocar(app, "window_set_backdrop", {{"enabled", true}, {"dark", false}},
                              "calculadora"),
              Resultado(Json(nullptr)));
    // Only the calculator window's log receives the operations.
    EXPECT_EQ(ventana->bitacora().operaciones(), (Ops{"quitar_acrilico", "aplicar_mica claro"}));
    ventana->fallos().fallar("aplicar_mica", "sin mica");
    ventana->fallos().fallar("aplicar_acrilico", "sin acrílico");
    // With both backdrops failing, the dispatched answer carries the acrylic failure text, as in
    // the direct call.
    EXPECT_EQ(prueba::invocar(app, "window_set_backdrop", {{"enabled", true}, {"dark", true}},
                              "calculadora"),
              Resultado(std::unexpected(Json("sin acrílico"))));
    // The shell cannot give the calling view's window: its text rejects the call, before the
    // arguments are read.
    app.vista_en_memoria("calculadora")->fallos().fallar("ventana", "sin ventana");
    EXPECT_EQ(prueba::invocar(app, "window_set_backdrop", Json::object(), "calculadora"),
              Resultado(std::unexpected(Json("sin ventana"))));
}

} // namespace
} // namespace quenlora

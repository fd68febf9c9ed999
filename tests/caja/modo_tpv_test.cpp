/*
 * Tests the till mode commands through the in-memory app fixture ConCaja. modo_tpv_estado reports
 * the stored flag, which an exact --sin-modo-tpv argument overrides, and whether verification is
 * available. modo_tpv_fijar prompts only when turning off a mode that is in force. salir_modo_tpv,
 * called from the till view, always prompts first. It then clears the flag if asked, leaves full
 * screen and sends one "modo-tpv-salida" event to every view. The last test floods the command
 * while a prompt is held open and checks which calls share that prompt, which are refused, and
 * that no thread is left behind.
 */
#include "caja/modo_tpv.hpp"

#include <filesystem>
#include <future>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "acceso/biometria.hpp"
#include "apoyo_caja.hpp"
#include "base/tiempo_de_ejecucion.hpp"

namespace quenlora {
namespace {

using prueba::ConCaja;
using prueba::error_app;
using prueba::nulo;
using R = ResultadoVerificacion;

// The prompt text that every verification request must carry, paired with the "main" window.
const std::string mensaje(mensaje_salida_modo_tpv);

TEST(ModoTpv, ElEstadoDiceSiEstaEnVigorYSiHayVerificacion) {
    ConCaja c;
    // Compacting the result lets the state be compared as exact JSON text.
    auto estado = [&] { return json::compacto(*prueba::invocar(c.app, "modo_tpv_estado")); };
    EXPECT_EQ(estado(), R"({"activo":false,"disponible":true})");
    c.escribir_caja(R"({"modo_tpv": true})");
    // With verification made unavailable, the state reports it without sending any request, as
    // checked at the end.
    c.app.verificacion_en_memoria().fijar(false, R::NoDisponible);
    EXPECT_EQ(estado(), R"({"activo":true,"disponible":false})");
    const struct {
        std::vector<std::string> argumentos;
        bool activo;
    } casos[] = {
        {{"quenlora", "--sin-modo-tpv"}, false},    {{"--sin-modo-tpv"}, false},
        {{"quenlora", "--sin-modo-tpv=1"}, true},   {{"quenlora", "--SIN-MODO-TPV"}, true},
        {{"quenlora", "--sin-modo-tpv\xff"}, true},
    };
    // Only the exact argument "--sin-modo-tpv" turns the mode off, even in first position. A value
    // suffix, a different case or a trailing byte leave it active.
    for (const auto& caso : casos) {
        c.app.sistema_en_memoria().fijar_argumentos(caso.argumentos);
        EXPECT_EQ(prueba::invocar(c.app, "modo_tpv_estado")->at("activo"), caso.activo)
            << caso.argumentos.back();
    }
    EXPECT_TRUE(c.app.verificacion_en_memoria().peticiones().empty());
}

TEST(ModoTpv, FijarPideVerificacionSoloParaApagarloEnVigor) {
    // Each row starts from the stored flag and the start switch, then calls modo_tpv_fijar.
    const struct {
        bool guardado;
        // Passes --sin-modo-tpv as a start argument.
        bool sin_modo_tpv;
        bool disponible;
        R respuesta;
        bool activar;
        Resultado esperado;
        bool pregunta;
        bool queda; // the stored flag afterwards
    } casos[] = {
        {false, false, false, R::NoDisponible, true, error_app(ErrorApp::sin_verificacion()), false,
         false},
        {false, false, true, R::Verificada, true, nulo, false, true},
        {false, false, true, R::Rechazada, false, nulo, false, false},
        {true, true, true, R::Rechazada, false, nulo, false, false},
        {true, false, true, R::Rechazada, false, error_app(ErrorApp::cancelado()), true, true},
        {true, false, true, R::NoDisponible, false, error_app(ErrorApp::sin_verificacion()), true,
         true},
        {true, false, true, R::Verificada, false, nulo, true, false},
    };
    for (const auto& caso : casos) {
        ConCaja c;
        // columnas is stored too, so that row checks that changing the flag keeps the other
        // settings.
        if (caso.guardado) c.escribir_caja(R"({"modo_tpv": true, "columnas": 48})");
        if (caso.sin_modo_tpv)
            c.app.sistema_en_memoria().fijar_argumentos({"quenlora", "--sin-modo-tpv"});
        c.app.verificacion_en_memoria().fijar(caso.disponible, caso.respuesta);
        const auto r = prueba::invocar(c.app, "modo_tpv_fijar", {{"activar", caso.activar}});
        // The row's index, taken from its address, labels each failure.
        const int fila = static_cast<int>(&caso - casos);
        EXPECT_EQ(r, caso.esperado) << fila;
        const auto peticiones = c.app.verificacion_en_memoria().peticiones();
        EXPECT_EQ(peticiones.size(), caso.pregunta ? 1u : 0u) << fila;
        // Guards the element access when the count check has already failed.
        if (caso.pregunta && !peticiones.empty()) {
            EXPECT_EQ(peticiones[0], std::make_pair(mensaje, std::string("main"))) << fila;
        }
        const auto ajustes = leer_ajustes_caja(c.carpeta.carpetas());
        EXPECT_EQ(ajustes->modo_tpv, caso.queda) << fila;
        if (caso.guardado) {
            EXPECT_EQ(ajustes->columnas, 48) << fila;
        }
    }
}

TEST(ModoTpv, SalirVerificaYLuegoGuardaQuitaLaPantallaCompletaYAvisaATodasLasVistas) {
    const struct {
        bool desactivar;
        R respuesta;
        Resultado esperado;
        bool sale; // leaves full screen and emits the event
        bool queda;
    } casos[] = {
        {false, R::Verificada, nulo, true, true},
        {true, R::Verificada, nulo, true, false},
        {true, R::Rechazada, error_app(ErrorApp::cancelado()), false, true},
        {true, R::NoDisponible, error_app(ErrorApp::sin_verificacion()), false, true},
    };
    for (const auto& caso : casos) {
        ConCaja c;
        c.escribir_caja(R"({"modo_tpv": true})");
        // Kept so that a call with desactivar false can be checked to leave the file byte for byte
        // unchanged.
        const std::string antes = c.leer_caja();
        c.principal->fijar_estado(true, false, true);
        c.app.verificacion_en_memoria().fijar(true, caso.respuesta);
        EXPECT_EQ(c.caja("salir_modo_tpv", {{"desactivar", caso.desactivar}}), caso.esperado);
        EXPECT_EQ(c.app.verificacion_en_memoria().peticiones(),
                  (std::vector<std::pair<std::string, std::string>>{{mensaje, "main"}}));
        // The window starts in full screen and leaves it only when the call succeeds.
        EXPECT_EQ(c.principal->pantalla_completa(), !caso.sale);
        const auto emisiones = c.app.emisiones();
        if (caso.sale) {
            ASSERT_EQ(emisiones.size(), 1u);
            // No destination means the event goes to every view; its payload is the desactivar
            // flag.
            EXPECT_EQ(emisiones[0].destino, std::nullopt);
            EXPECT_EQ(emisiones[0].evento, "modo-tpv-salida");
            EXPECT_EQ(emisiones[0].carga, Json(caso.desactivar));
        } else {
            EXPECT_TRUE(emisiones.empty());
        }
        EXPECT_EQ(leer_ajustes_caja(c.carpeta.carpetas())->modo_tpv, caso.queda);
        if (!caso.desactivar) {
            EXPECT_EQ(c.leer_caja(), antes);
        }
    }
}

TEST(ModoTpv, SalirFueraDeLaCajaOConLaPantallaCompletaFallidaNoAvisa) {
    ConCaja c;
    c.escribir_caja(R"({"modo_tpv": true})");
    // Called from outside the till view, the command is refused before any prompt is sent.
    EXPECT_EQ(prueba::invocar(c.app, "salir_modo_tpv", {{"desactivar", true}}),
              error_app(ErrorApp::interno(std::string(fuera_de_la_caja))));
    EXPECT_TRUE(c.app.verificacion_en_memoria().peticiones().empty());

    c.principal->fijar_estado(true, false, true);
    // Saving comes before the full-screen change, so this failure leaves the flag cleared but
    // sends no event. The error wraps the failure's own text.
    c.principal->fallos().fallar("fijar_pantalla_completa", "sin ventana");
    EXPECT_EQ(c.caja("salir_modo_tpv", {{"desactivar", true}}),
              error_app(ErrorApp::interno("No se pudo cambiar la pantalla completa: sin ventana")));
    // The flag was already off; the window stays and no page hears of it.
    EXPECT_FALSE(leer_ajustes_caja(c.carpeta.carpetas())->modo_tpv);
    EXPECT_TRUE(c.principal->pantalla_completa());
    EXPECT_TRUE(c.app.emisiones().empty());

    c.principal->fallos().reparar("fijar_pantalla_completa");
    // A failed event send is returned with its text unchanged.
    c.app.fallos().fallar("emitir", "sin bucle");
    EXPECT_EQ(c.caja("salir_modo_tpv", {{"desactivar", false}}),
              error_app(ErrorApp::interno("sin bucle")));
}

// The threads of this process now.
std::size_t hilos_del_proceso() {
    // Counts the entries of /proc/self/task, so this works only on Linux.
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                      std::filesystem::directory_iterator()));
}

TEST(ModoTpv, UnAvisoPorOrdenLasDemasLlamadasEsperanSuRespuestaOSeRechazan) {
    ConCaja c;
    c.escribir_caja(R"({"modo_tpv": true})");
    auto& verificacion = c.app.verificacion_en_memoria();
    // Holds every prompt open until soltar is called.
    verificacion.retener();
    const std::string caja(prueba::vista_de_caja);
    auto estado = [&] { return json::compacto(*prueba::invocar(c.app, "modo_tpv_estado")); };
    // The pools' threads that a command of another kind starts stay for the next one.
    ASSERT_EQ(estado(), R"({"activo":true,"disponible":true})");
    // Taken after the state call above, so the pool threads it started are part of the baseline.
    const std::size_t antes = hilos_del_proceso();
    // A till page that calls again and again while its prompt is open.
    std::vector<std::future<Resultado>> iguales;
    std::vector<std::future<Resultado>> otras;
    auto salir = [&](bool desactivar) {
        return c.app.invocar(caja, "salir_modo_tpv", {{"desactivar", desactivar}});
    };
    // The first exit opens the prompt, and the wait ensures that every later call arrives while it
    // is open.
    iguales.push_back(salir(false));
    prueba::esperar_a([&] { return verificacion.abiertas() == 1; });
    // Odd i repeats the same arguments (500 more calls), which wait for the open prompt and share
    // its answer. Even i asks to deactivate (499 calls), which differs and is refused.
    for (int i = 1; i < 1000; ++i) {
        if (i % 2)
            iguales.push_back(salir(false));
        else
            otras.push_back(salir(true));
    }
    // The settings' own switch is another command: it may prompt beside it.
    auto ajustes = c.app.invocar("main", "modo_tpv_fijar", {{"activar", false}});
    prueba::esperar_a([&] { return verificacion.abiertas() == 2; });
    // Other commands go on meanwhile.
    EXPECT_EQ(estado(), R"({"activo":true,"disponible":true})");
    // These calls were refused while the prompt was still held, before soltar.
    for (auto& f : otras)
        EXPECT_EQ(prueba::obtener(f),
                  error_app(ErrorApp::interno(std::string(verificacion_ya_abierta))));
    verificacion.soltar();
    for (auto& f : iguales)
        EXPECT_EQ(prueba::obtener(f), nulo);
    EXPECT_EQ(prueba::obtener(ajustes), nulo);
    // Exactly two prompts: one shared by all 501 identical exits, and one for the settings
    // command.
    EXPECT_EQ(verificacion.peticiones().size(), 2u);
    // One "modo-tpv-salida" for the one exit.
    EXPECT_EQ(c.app.emisiones().size(), 1u);
    // No thread is left behind.
    prueba::esperar_a([&] { return hilos_del_proceso() == antes; });
    EXPECT_EQ(hilos_del_proceso(), antes);
}

} // namespace
} // namespace quenlora

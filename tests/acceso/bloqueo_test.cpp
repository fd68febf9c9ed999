/*
 * Tests the app lock, which is built from a switch kept in the credential store and a device
 * verifier that the in-memory double makes available or not and answers with Verificada, Rechazada
 * or NoDisponible. The switch reads as on only when it holds "1". Each test sets the switch and
 * the verifier's answer, then runs the commands bloqueo_estado, fijar_bloqueo, desbloquear and
 * sesion_actual. It checks the command's answer, what the store holds afterwards and the session's
 * desbloqueada flag. The session tests also check that a stored refresh token is not exchanged
 * with the panel double while the app is locked.
 */
#include "acceso/biometria.hpp"
#include "acceso/bloqueo.hpp"
#include "acceso/sesion.hpp"

#include <functional>
#include <future>
#include <vector>

#include <gtest/gtest.h>

#include "apoyo_acceso.hpp"
#include "base/tiempo_de_ejecucion.hpp"

namespace quenlora {
namespace {

using R = ResultadoVerificacion;

// Error payloads the commands answer with. They are compared whole, so both kind and message must
// match exactly.
const Json bloqueada = Json::parse(R"({"kind":"bloqueada","message":"la app está bloqueada"})");
const Json cancelado =
    Json::parse(R"({"kind":"cancelado","message":"la persona canceló en el navegador"})");
const Json sin_verificacion = Json::parse(
    R"({"kind":"sin_verificacion","message":"este dispositivo no tiene verificación (huella, cara o PIN) disponible"})");

// interruptor reads the switch directly from the in-memory store rather than through a command, so
// the tests see what was actually persisted.
class Bloqueo : public prueba::ConPanel {
  protected:
    std::optional<std::string> interruptor() {
        auto entradas = app->credenciales_en_memoria().entradas();
        // The entry is keyed by the pair of service and entry name. Absence gives nullopt, which
        // keeps a deleted or never-written switch apart from any stored value, including one like
        // "11".
        auto it = entradas.find({std::string(servicio_del_llavero), std::string(entrada_bloqueo)});
        if (it == entradas.end()) return std::nullopt;
        return it->second;
    }
};

// disponible and respuesta program the verifier; antes is the switch before the command and
// despues the expected switch after it; desbloqueada is the expected session flag. A rejected
// verification answers cancelado from fijar_bloqueo but bloqueada from desbloquear, and in both
// cases the switch is left as it was. Turning the lock off deletes the entry, even one that was
// already absent.
TEST_F(Bloqueo, LasOrdenesDelBloqueoSegunLaVerificacion) {
    const struct {
        std::string_view caso;
        bool disponible;
        R respuesta;
        std::optional<std::string> antes;
        std::string comando;
        Json argumentos;
        Resultado esperado;
        std::optional<std::string> despues;
        bool desbloqueada;
    } casos[] = {
        {"estado sin verificador ni interruptor", false, R::NoDisponible, std::nullopt,
         "bloqueo_estado", Json::object(), Json{{"disponible", false}, {"activo", false}},
         std::nullopt, false},
        {"estado sin verificador, interruptor puesto", false, R::NoDisponible, "1",
         "bloqueo_estado", Json::object(), Json{{"disponible", false}, {"activo", true}}, "1",
         false},
        {"estado con verificador, interruptor puesto", true, R::Verificada, "1", "bloqueo_estado",
         Json::object(), Json{{"disponible", true}, {"activo", true}}, "1", false},
        {"estado con otro valor en el interruptor", true, R::Verificada, "11", "bloqueo_estado",
         Json::object(), Json{{"disponible", true}, {"activo", false}}, "11", false},
        {"activar verificado", true, R::Verificada, std::nullopt, "fijar_bloqueo",
         Json{{"activar", true}, {"mensaje", "m"}}, Json(true), "1", false},
        {"desactivar verificado", true, R::Verificada, "1", "fijar_bloqueo",
         Json{{"activar", false}, {"mensaje", "m"}}, Json(false), std::nullopt, false},
        {"desactivar sin interruptor", true, R::Verificada, std::nullopt, "fijar_bloqueo",
         Json{{"activar", false}, {"mensaje", "m"}}, Json(false), std::nullopt, false},
        {"activar rechazado", true, R::Rechazada, std::nullopt, "fijar_bloqueo",
         Json{{"activar", true}, {"mensaje", "m"}}, std::unexpected(cancelado), std::nullopt,
         false},
        {"desactivar rechazado", true, R::Rechazada, "1", "fijar_bloqueo",
         Json{{"activar", false}, {"mensaje", "m"}}, std::unexpected(cancelado), "1", false},
        {"activar sin verificador", false, R::NoDisponible, std::nullopt, "fijar_bloqueo",
         Json{{"activar", true}, {"mensaje", "m"}}, std::unexpected(sin_verificacion), std::nullopt,
         false},
        {"desbloquear verificado", true, R::Verificada, "1", "desbloquear", Json{{"mensaje", "m"}},
         Json(nullptr), "1", true},
        // Switched on, the lock stays shut whenever the prompt cannot be shown.
        {"desbloquear sin verificador", false, R::NoDisponible, "1", "desbloquear",
         Json{{"mensaje", "m"}}, std::unexpected(sin_verificacion), "1", false},
        {"desbloquear rechazado", true, R::Rechazada, "1", "desbloquear", Json{{"mensaje", "m"}},
         std::unexpected(bloqueada), "1", false},
        {"desbloquear con el aviso fallido", true, R::NoDisponible, "1", "desbloquear",
         Json{{"mensaje", "m"}}, std::unexpected(sin_verificacion), "1", false},
        // Only a switch that is off asks nothing.
        {"desbloquear con el interruptor apagado", false, R::NoDisponible, std::nullopt,
         "desbloquear", Json{{"mensaje", "m"}}, Json(nullptr), std::nullopt, true},
    };
    // Each case gets a fresh app, so the switch, the verifier's answer and the unlocked flag never
    // carry over from the previous case.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        app = arrancar();
        if (c.antes) fijar_interruptor(*c.antes);
        app->verificacion_en_memoria().fijar(c.disponible, c.respuesta);
        const Resultado r = invocar(c.comando, c.argumentos);
        // The streamed payload prints the actual JSON on a mismatch, whether the command succeeded
        // or failed.
        EXPECT_EQ(r, c.esperado) << (r ? r->dump() : r.error().dump());
        EXPECT_EQ(interruptor(), c.despues);
        EXPECT_EQ(sesion().desbloqueada.load(), c.desbloqueada);
    }
}

// The verifier double records each prompt as a pair of message and window; here the window is
// "main".
TEST_F(Bloqueo, ElAvisoLlevaElMensajeSobreLaVentanaQueLlama) {
    EXPECT_EQ(invocar("fijar_bloqueo", {{"activar", true}, {"mensaje", "Confirma que eres tú"}}),
              Resultado(Json(true)));
    EXPECT_EQ(app->verificacion_en_memoria().peticiones(),
              (std::vector<std::pair<std::string, std::string>>{{"Confirma que eres tú", "main"}}));
}

// A failed write to the store answers interno with cause almacen_cerrado and leaves the switch
// absent. A failed read is not an error: bloqueo_estado reports activo false even though "1" is
// stored, and disponible stays true because the fixture's verifier is available.
TEST_F(Bloqueo, UnLlaveroQueFallaNoCambiaElInterruptor) {
    app->credenciales_en_memoria().fallos().fallar("guardar", "colección bloqueada");
    EXPECT_EQ(
        json::compacto(invocar("fijar_bloqueo", {{"activar", true}, {"mensaje", "m"}}).error()),
        R"({"kind":"interno","message":"error interno: llavero: colección bloqueada","cause":"almacen_cerrado"})");
    EXPECT_EQ(interruptor(), std::nullopt);
    // Reading the switch never fails: it reads as off.
    fijar_interruptor("1");
    app->credenciales_en_memoria().fallos().fallar("leer", "sin servicio");
    EXPECT_EQ(invocar("bloqueo_estado"), Resultado(Json{{"disponible", true}, {"activo", false}}));
}

// With the switch on and a refresh token stored, both the command and token_de_acceso_vigente
// answer bloqueada. The token response registered here is consumed only after a verified unlock,
// which answers the person and stores the rotated token "refresco-2".
TEST_F(Bloqueo, ConElBloqueoPuestoLaSesionGuardadaEsperaAlDesbloqueo) {
    fijar_interruptor("1");
    guardar_refresco("refresco-1");
    panel.responder("POST", "/api/oidc/token",
                    prueba::con_json(prueba::tokens_de_panel(prueba::afirmaciones_de_ana(),
                                                             "acceso-1", "refresco-2")));
    EXPECT_EQ(invocar("sesion_actual"), Resultado(std::unexpected(bloqueada)));
    EXPECT_EQ(token_de_acceso_vigente(*app, sesion(), Desbloqueo::preguntando),
              std::unexpected(ErrorApp::bloqueada()));

    app->verificacion_en_memoria().fijar(true, R::Rechazada);
    EXPECT_EQ(invocar("desbloquear", {{"mensaje", "m"}}), Resultado(std::unexpected(bloqueada)));
    EXPECT_EQ(invocar("sesion_actual"), Resultado(std::unexpected(bloqueada)));
    // A rejected unlock must not reach the panel at all.
    EXPECT_TRUE(panel.peticiones().empty());

    app->verificacion_en_memoria().fijar(true, R::Verificada);
    EXPECT_EQ(invocar("desbloquear", {{"mensaje", "m"}}), Resultado(prueba::persona_ana));
    EXPECT_EQ(invocar("sesion_actual"), Resultado(prueba::persona_ana));
    EXPECT_EQ(prueba::refresco_guardado(*app), "refresco-2");
}

// With no stored refresh token there is no session to lock, so sesion_actual answers null even
// with the switch on. Once a token is stored, a missing verifier keeps the app locked and no token
// request is made.
TEST_F(Bloqueo, SinRefrescoNoSeBloqueaYSinVerificadorSigueBloqueada) {
    fijar_interruptor("1");
    EXPECT_EQ(invocar("sesion_actual"), Resultado(Json(nullptr)));
    guardar_refresco("refresco-1");
    app->verificacion_en_memoria().fijar(false, R::NoDisponible);
    panel.responder(
        "POST", "/api/oidc/token",
        prueba::con_json(prueba::tokens_de_panel(prueba::afirmaciones_de_ana(), "acceso-1")));
    // The switch was set after a verification: no verifier now means "cannot check".
    EXPECT_EQ(invocar("sesion_actual"), Resultado(std::unexpected(bloqueada)));
    EXPECT_EQ(invocar("desbloquear", {{"mensaje", "m"}}),
              Resultado(std::unexpected(sin_verificacion)));
    EXPECT_EQ(invocar("sesion_actual"), Resultado(std::unexpected(bloqueada)));
    EXPECT_TRUE(peticiones_de_token().empty());
    // Signing in again opens it, as the lock screen offers.
    sesion().desbloqueada.store(true);
    EXPECT_EQ(invocar("sesion_actual"), Resultado(prueba::persona_ana));
}

// Transient faults close the lock rather than open it. A single failed read of the switch or a
// failing verifier check both answer bloqueada, and neither makes a token request.
TEST_F(Bloqueo, UnFalloPasajeroNoAbreLaPuerta) {
    const struct {
        std::string_view caso;
        std::function<void(memoria::AplicacionEnMemoria&)> fallo;
    } casos[] = {
        {"el interruptor no se puede leer",
         [](auto& a) { a.credenciales_en_memoria().fallos().fallar_una_vez("leer", "ocupado"); }},
        {"la comprobación del verificador falla",
         [](auto& a) { a.verificacion_en_memoria().fallar_comprobaciones(true); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        app = arrancar();
        fijar_interruptor("1");
        guardar_refresco("refresco-1");
        panel.responder(
            "POST", "/api/oidc/token",
            prueba::con_json(prueba::tokens_de_panel(prueba::afirmaciones_de_ana(), "acceso-1")));
        c.fallo(*app);
        EXPECT_EQ(invocar("sesion_actual"), Resultado(std::unexpected(bloqueada)));
        EXPECT_EQ(token_de_acceso_vigente(*app, sesion(), Desbloqueo::preguntando),
                  std::unexpected(ErrorApp::bloqueada()));
        EXPECT_TRUE(peticiones_de_token().empty());
    }
}

// The verifier is made unavailable before each preparation, so every case also lacks a verifier.
// In the third case the switch cannot be read at all, because that failure persists rather than
// happening once. Every case must answer sin_verificacion and leave the session locked.
TEST_F(Bloqueo, ConElInterruptorPuestoOIlegibleSoloUnaVerificacionAbre) {
    const struct {
        std::string_view caso;
        std::function<void(memoria::AplicacionEnMemoria&)> preparar;
    } casos[] = {
        {"no hay verificador", [](auto&) {}},
        {"la comprobación del verificador falla",
         [](auto& a) { a.verificacion_en_memoria().fallar_comprobaciones(true); }},
        {"el interruptor no se puede leer",
         [](auto& a) { a.credenciales_en_memoria().fallos().fallar("leer", "ocupado"); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        app = arrancar();
        fijar_interruptor("1");
        app->verificacion_en_memoria().fijar(false, R::NoDisponible);
        c.preparar(*app);
        const Resultado r = invocar("desbloquear", {{"mensaje", "m"}});
        EXPECT_EQ(r, Resultado(std::unexpected(sin_verificacion)))
            << (r ? r->dump() : r.error().dump());
        EXPECT_FALSE(sesion().desbloqueada.load());
    }
}

TEST_F(Bloqueo, UnAvisoAbiertoPorOrdenNoRetieneALasDemas) {
    // Each prompting command opens one prompt at a time; the same call again waits for its
    // answer, another one is refused, and the other commands go on.
    fijar_interruptor("1");
    auto& verificacion = app->verificacion_en_memoria();
    // retener keeps prompts open until soltar, so the asynchronous calls below stay in flight
    // while the other commands are checked.
    verificacion.retener();
    const Json poner = {{"activar", true}, {"mensaje", "m"}};
    std::vector<std::future<Resultado>> desbloqueos;
    for (int i = 0; i < 3; ++i)
        desbloqueos.push_back(app->invocar("main", "desbloquear", {{"mensaje", "m"}}));
    auto fijar = app->invocar("main", "fijar_bloqueo", poner);
    // Two prompts are open: one for desbloquear, which the second and third desbloquear calls
    // join, and one for fijar_bloqueo.
    prueba::esperar_a([&] { return verificacion.abiertas() == 2; });
    // A second fijar_bloqueo is refused with verificacion_ya_abierta instead of opening another
    // prompt, even though it asks for the opposite setting.
    EXPECT_EQ(invocar("fijar_bloqueo", {{"activar", false}, {"mensaje", "m"}}),
              prueba::rechazo(ErrorApp::interno(std::string(verificacion_ya_abierta))));
    EXPECT_EQ(invocar("bloqueo_estado"), Resultado(Json{{"disponible", true}, {"activo", true}}));
    // null because this test stored no refresh token, so there is no session to lock.
    EXPECT_EQ(invocar("sesion_actual"), Resultado(Json(nullptr)));
    EXPECT_EQ(verificacion.abiertas(), 2u);
    verificacion.soltar();
    for (auto& f : desbloqueos)
        EXPECT_EQ(prueba::obtener(f), Resultado(Json(nullptr)));
    EXPECT_EQ(prueba::obtener(fijar), Resultado(Json(true)));
    // Four calls produced only two prompts, one per command.
    EXPECT_EQ(verificacion.peticiones().size(), 2u);
    // Once answered, the command prompts again.
    EXPECT_EQ(invocar("fijar_bloqueo", poner), Resultado(Json(true)));
}

// The panel address is moved to an endpoint the token exchange cannot reach. Both the unlock and
// the next sesion_actual then fail with kind "red", not bloqueada, because the verified unlock
// left the app open.
TEST_F(Bloqueo, UnDesbloqueoSinPanelFallaPeroDejaLaAppAbierta) {
    fijar_interruptor("1");
    guardar_refresco("refresco-1");
    app->sistema_en_memoria().fijar_variable("QUENLORA_PANEL_URL", "https://127.0.0.1:1");
    Resultado r = invocar("desbloquear", {{"mensaje", "m"}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error()["kind"], "red");
    r = invocar("sesion_actual");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error()["kind"], "red");
}

} // namespace
} // namespace quenlora

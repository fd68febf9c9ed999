#include "acceso/sesion.hpp"

#include <filesystem>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "acceso/bloqueo.hpp"
#include "apoyo_acceso.hpp"
#include "base/archivo.hpp"

namespace quenlora {
namespace {

using namespace std::chrono_literals;
using prueba::afirmaciones_de_ana;
using prueba::con_json;
using prueba::tokens_de_panel;

class Sesiones : public prueba::ConPanel {
  protected:
    void responder_tokens(std::string access_token, Json refresh_token = nullptr,
                          Json expires_in = 3600) {
        panel.responder("POST", "/api/oidc/token",
                        con_json(tokens_de_panel(afirmaciones_de_ana(), std::move(access_token),
                                                 std::move(refresh_token), std::move(expires_in))));
    }
    Tokens tokens(std::string access_token, std::optional<std::uint64_t> expires_in) {
        return {prueba::token_de_identidad_sin_firmar(afirmaciones_de_ana()),
                std::move(access_token), std::nullopt, expires_in};
    }
    std::expected<std::string, ErrorApp> vigente() {
        return token_de_acceso_vigente(*app, sesion(), Desbloqueo::preguntando);
    }
    // The panel's clock reads 2026-12-15 12:00 UTC; its tokens, issued then, are good for an
    // hour. Answers that time.
    std::chrono::system_clock::time_point responder_tokens_a_la_hora_del_panel() {
        Json afirmaciones = afirmaciones_de_ana();
        afirmaciones["iat"] = 1797336000;
        afirmaciones["exp"] = 1797336000 + 3600;
        panel.responder("POST", "/api/oidc/token",
                        con_json(tokens_de_panel(afirmaciones, "acceso-2", "refresco-2")));
        return std::chrono::system_clock::time_point(1797336000s);
    }
    // The page asks for the session, and the panel's refusal of the stored refresh token is
    // held back until `panel.liberar()`.
    std::future<Resultado> renovacion_con_rechazo_retenido() {
        auto rechazo = prueba::con_estado(401);
        rechazo.retener = prueba::Retencion::respuesta;
        panel.encolar("POST", "/api/oidc/token", rechazo);
        return lanzar("sesion_actual");
    }
    void esperar_adelantada_lista() {
        prueba::esperar_a([&] {
            auto a = sesion().adelantada.copia();
            return a && a->wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
    }
};

TEST_F(Sesiones, SinRefrescoGuardadoNoHaySesionNiPeticion) {
    EXPECT_EQ(invocar("sesion_actual"), Resultado(Json(nullptr)));
    guardar_refresco("");
    EXPECT_EQ(invocar("sesion_actual"), Resultado(Json(nullptr)));
    EXPECT_EQ(vigente(), std::unexpected(ErrorApp::unauthorized()));
    EXPECT_TRUE(panel.peticiones().empty());
}

TEST_F(Sesiones, LaPersonaEnMemoriaSeContestaAunqueSuTokenHayaCaducado) {
    ASSERT_TRUE(guardar_tokens(*app, sesion(), tokens("acceso-1", 1)));
    app->reloj_monotono().avanzar(1h);
    EXPECT_EQ(invocar("sesion_actual"), Resultado(prueba::persona_ana));
    EXPECT_TRUE(panel.peticiones().empty());
}

TEST_F(Sesiones, UnRefrescoRechazadoContestaNullYSeBorra) {
    for (int estado : {400, 401}) {
        guardar_refresco("refresco-1");
        panel.encolar("POST", "/api/oidc/token", prueba::con_estado(estado));
        EXPECT_EQ(invocar("sesion_actual"), Resultado(Json(nullptr))) << estado;
        EXPECT_EQ(prueba::refresco_guardado(*app), std::nullopt) << estado;
        // Nobody was signed in in this run: there is nothing to tell.
        EXPECT_EQ(invocar("aviso_de_sesion"), Resultado(Json(nullptr))) << estado;
    }
}

TEST_F(Sesiones, UnFalloDeRedOElPanelDejanElRefrescoGuardado) {
    guardar_refresco("refresco-1");
    panel.encolar("POST", "/api/oidc/token", prueba::con_estado(503, "mantenimiento"));
    EXPECT_EQ(invocar("sesion_actual"), prueba::rechazo(ErrorApp::panel(503, "mantenimiento")));
    app->sistema_en_memoria().fijar_variable("QUENLORA_PANEL_URL", "https://127.0.0.1:1");
    Resultado r = invocar("sesion_actual");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error()["kind"], "red");
    EXPECT_TRUE(
        r.error()["message"].get<std::string>().starts_with("no se pudo llegar al panel: "));
    EXPECT_EQ(prueba::refresco_guardado(*app), "refresco-1");
}

TEST_F(Sesiones, ElLlaveroQueFallaSeContestaComoInterno) {
    app->credenciales_en_memoria().fallos().fallar("leer", "sin servicio de secretos");
    // No session can be resumed from a store that cannot be read: its failure is told, with
    // the lock switched on or not, and nothing is asked of the panel.
    const std::optional<std::string> interruptores[] = {std::nullopt, "1"};
    for (const auto& interruptor : interruptores) {
        if (interruptor) fijar_interruptor(*interruptor);
        EXPECT_EQ(
            json::compacto(invocar("sesion_actual").error()),
            R"({"kind":"interno","message":"error interno: llavero: sin servicio de secretos","cause":"almacen_cerrado"})");
    }
    EXPECT_TRUE(panel.peticiones().empty());
    (void)app->credenciales_en_memoria().borrar(servicio_del_llavero, entrada_bloqueo,
                                                Desbloqueo::preguntando);

    // A refresh token that cannot be written leaves the session as it was.
    app->credenciales_en_memoria().fallos().reparar("leer");
    guardar_refresco("refresco-1");
    app->credenciales_en_memoria().fallos().fallar("guardar", "bloqueado");
    responder_tokens("acceso-2", "refresco-2");
    EXPECT_EQ(invocar("sesion_actual"),
              prueba::rechazo(ErrorApp::interno("llavero: bloqueado", Causa::almacen_cerrado)));
    EXPECT_FALSE(sesion().acceso.copia());
    EXPECT_FALSE(sesion().desbloqueada.load());
    EXPECT_EQ(prueba::refresco_guardado(*app), "refresco-1");

    // The screen shows the cause in short; each failure goes to the log in the store's words.
    EXPECT_EQ(prueba::lineas_del_registro(*app),
              (std::vector<std::string>{
                  "[sesion] sesion_actual: error interno: llavero: sin servicio de secretos",
                  "[sesion] sesion_actual: error interno: llavero: sin servicio de secretos",
                  "[sesion] sesion_actual: error interno: llavero: bloqueado"}));
}

TEST_F(Sesiones, UnIdTokenCaducadoEsUnauthorizedConElRefrescoYaGuardado) {
    guardar_refresco("refresco-1");
    Json caducado = afirmaciones_de_ana();
    caducado["exp"] = 100;
    // Issued now by a clock that agrees with this one: the panel gave an expired token.
    caducado["iat"] = 1000;
    app->reloj_de_pared().fijar(std::chrono::system_clock::time_point(1000s));
    panel.responder("POST", "/api/oidc/token",
                    con_json(tokens_de_panel(caducado, "acceso-2", "refresco-2")));
    EXPECT_EQ(invocar("sesion_actual"), prueba::rechazo(ErrorApp::unauthorized()));
    EXPECT_EQ(prueba::refresco_guardado(*app), "refresco-2");
    EXPECT_FALSE(sesion().acceso.copia());
}

TEST_F(Sesiones, ElTokenDeAccesoValeHasta30SegundosAntesDeCaducar) {
    guardar_refresco("refresco-1");
    responder_tokens("acceso-nuevo");
    // No "expires_in": 600 seconds.
    ASSERT_TRUE(guardar_tokens(*app, sesion(), tokens("acceso-1", std::nullopt)));
    app->reloj_monotono().avanzar(569s);
    EXPECT_EQ(vigente(), "acceso-1");
    EXPECT_TRUE(panel.peticiones().empty());
    app->reloj_monotono().avanzar(1s); // exactly 30 seconds left
    EXPECT_EQ(vigente(), "acceso-nuevo");
    EXPECT_EQ(peticiones_de_token().size(), 1u);
}

TEST_F(Sesiones, UnTokenDe30SegundosOMenosSeRenuevaCadaVezYSeContesta) {
    guardar_refresco("refresco-1");
    responder_tokens("acceso-corto", nullptr, 30);
    EXPECT_EQ(vigente(), "acceso-corto");
    EXPECT_EQ(vigente(), "acceso-corto");
    EXPECT_EQ(peticiones_de_token().size(), 2u);
}

TEST_F(Sesiones, UnaValidezEnormeSeSaturaEnLugarDeDesbordar) {
    guardar_refresco("refresco-1");
    responder_tokens("acceso-eterno", nullptr, 18446744073709551615ull);
    EXPECT_EQ(vigente(), "acceso-eterno");
    app->reloj_monotono().avanzar(std::chrono::hours(24 * 365 * 100));
    EXPECT_EQ(vigente(), "acceso-eterno");
    EXPECT_EQ(peticiones_de_token().size(), 1u);

    const auto t = RelojMonotono::Instante(std::chrono::hours(1));
    EXPECT_EQ(caducidad(t, 18446744073709551615ull), RelojMonotono::Instante::max());
    EXPECT_EQ(caducidad(t, 9223372036ull), RelojMonotono::Instante::max());
    EXPECT_EQ(caducidad(t, 600), t + 600s);
}

// The announcement lets the subsystems that keep data of the person forget it.
std::vector<Json> cierres_anunciados(memoria::AplicacionEnMemoria& app) {
    std::vector<Json> cargas;
    for (const auto& a : app.anuncios())
        if (a.evento == anuncio_sesion_cerrada) cargas.push_back(a.carga);
    return cargas;
}

TEST_F(Sesiones, CerrarSesionVaciaLaSesionLoAnunciaYBorraElRefresco) {
    ASSERT_TRUE(guardar_tokens(*app, sesion(), tokens("acceso-1", 600)));
    guardar_refresco("refresco-1");
    // The refresh token is still stored while the others forget the person.
    std::optional<std::string> refresco_al_anunciar;
    app->escuchar(std::string(anuncio_sesion_cerrada), [&](const Json&) {
        refresco_al_anunciar = prueba::refresco_guardado(*app);
        EXPECT_FALSE(sesion().acceso.copia());
    });

    EXPECT_EQ(invocar("cerrar_sesion"), Resultado(Json(nullptr)));
    EXPECT_FALSE(sesion().acceso.copia());
    EXPECT_EQ(cierres_anunciados(*app), std::vector<Json>{Json(true)});
    EXPECT_EQ(refresco_al_anunciar, "refresco-1");
    EXPECT_EQ(prueba::refresco_guardado(*app), std::nullopt);
    // The unlocked flag stays: a sign-out does not arm the lock again.
    EXPECT_TRUE(sesion().desbloqueada.load());

    EXPECT_EQ(invocar("cerrar_sesion"), Resultado(Json(nullptr)));
    EXPECT_EQ(invocar("sesion_actual"), Resultado(Json(nullptr)));
}

TEST_F(Sesiones, CerrarSesionConElLlaveroRotoLimpiaIgualYLoDice) {
    ASSERT_TRUE(guardar_tokens(*app, sesion(), tokens("acceso-1", 600)));
    app->credenciales_en_memoria().fallos().fallar("borrar", "denegado");
    EXPECT_EQ(
        json::compacto(invocar("cerrar_sesion").error()),
        R"({"kind":"interno","message":"error interno: llavero: denegado","cause":"almacen_cerrado"})");
    EXPECT_FALSE(sesion().acceso.copia());
    EXPECT_EQ(cierres_anunciados(*app), std::vector<Json>{Json(true)});

    // The person's click may bring the store's prompt to unlock it; the retries that follow by
    // themselves never do, however many there are.
    const auto& llavero = app->credenciales_en_memoria();
    for (std::size_t i = 0; i < esperas_de_borrado.size() + 1; ++i) {
        app->tiempo_de_ejecucion().temporizadores().esperar_pendientes(1);
        app->reloj_monotono().avanzar(
            esperas_de_borrado[std::min(i, esperas_de_borrado.size() - 1)]);
        prueba::esperar_a([&] { return llavero.desbloqueos().size() >= i + 2; });
    }
    const auto desbloqueos = llavero.desbloqueos();
    ASSERT_EQ(desbloqueos.size(), esperas_de_borrado.size() + 2);
    EXPECT_EQ(desbloqueos.front(), std::make_pair(std::string("borrar"), Desbloqueo::preguntando));
    for (std::size_t i = 1; i < desbloqueos.size(); ++i)
        EXPECT_EQ(desbloqueos[i], std::make_pair(std::string("borrar"), Desbloqueo::sin_preguntar))
            << i;
}

TEST_F(Sesiones, UnaSalidaQueElLlaveroNoCompletoNoSeDeshaceAlVolverAArrancar) {
    for (const bool llavero_de_vuelta : {false, true}) {
        SCOPED_TRACE(llavero_de_vuelta ? "the store answers again" : "the store is still gone");
        guardar_refresco("refresco-1");
        ASSERT_TRUE(guardar_tokens(*app, sesion(), tokens("acceso-1", 600)));
        app->credenciales_en_memoria().fallos().fallar("borrar", "sin servicio de secretos");
        EXPECT_FALSE(invocar("cerrar_sesion"));
        EXPECT_EQ(prueba::refresco_guardado(*app), "refresco-1");

        reiniciar();
        responder_tokens("acceso-2", "refresco-2");
        if (!llavero_de_vuelta) {
            app->credenciales_en_memoria().fallos().fallar("leer", "sin servicio de secretos");
            app->credenciales_en_memoria().fallos().fallar("borrar", "sin servicio de secretos");
        }
        // Neither the lock's gate nor a renewal touch the token of the ended session.
        EXPECT_EQ(invocar("sesion_actual"), Resultado(Json(nullptr)));
        EXPECT_TRUE(peticiones_de_token().empty());
        app->credenciales_en_memoria().fallos().reparar("leer");
        app->credenciales_en_memoria().fallos().reparar("borrar");
        // The first attempt that reaches the store deletes it.
        if (!llavero_de_vuelta) {
            EXPECT_EQ(invocar("sesion_actual"), Resultado(Json(nullptr)));
        }
        EXPECT_EQ(prueba::refresco_guardado(*app), std::nullopt);
        EXPECT_TRUE(peticiones_de_token().empty());
    }

    // A later sign-in is resumed by the next start as usual.
    Tokens nuevos = tokens("acceso-3", 600);
    nuevos.refresh_token = "refresco-3";
    ASSERT_TRUE(guardar_tokens(*app, sesion(), nuevos));
    reiniciar();
    responder_tokens("acceso-4", "refresco-4");
    EXPECT_EQ(invocar("sesion_actual"), Resultado(prueba::persona_ana));
}

TEST_F(Sesiones, UnaSalidaSinMarcaNiLlaveroLoDiceYElBorradoSeReintentaAlVolverElLlavero) {
    auto salidas_sin_marca = [&] {
        std::size_t n = 0;
        for (const auto& e : app->emisiones())
            if (e.evento == evento_salida_sin_marca && e.destino == "main") ++n;
        return n;
    };
    auto esperar_borrado = [&] {
        const auto tope = std::chrono::steady_clock::now() + prueba::limite;
        while (prueba::refresco_guardado(*app) && std::chrono::steady_clock::now() < tope)
            std::this_thread::sleep_for(1ms);
        return !prueba::refresco_guardado(*app);
    };
    // With a mark written, the message that the session will not reopen holds: no word more.
    guardar_refresco("refresco-1");
    ASSERT_TRUE(guardar_tokens(*app, sesion(), tokens("acceso-1", 600)));
    app->credenciales_en_memoria().fallos().fallar("borrar", "sin servicio de secretos");
    EXPECT_FALSE(invocar("cerrar_sesion"));
    EXPECT_EQ(salidas_sin_marca(), 0u);

    // The secret store comes back while the program runs: the deletion goes through by itself.
    app->credenciales_en_memoria().fallos().reparar("borrar");
    app->reloj_monotono().avanzar(esperas_de_borrado[0]);
    EXPECT_TRUE(esperar_borrado());
    reiniciar();
    responder_tokens("acceso-2", "refresco-2");
    EXPECT_EQ(invocar("sesion_actual"), Resultado(Json(nullptr)));

    // A configuration folder where the mark cannot be written and is not found afterwards (a
    // link to nowhere here; a read-only folder for a person): the person hears it.
    const auto config = *app->carpetas().configuracion;
    std::filesystem::remove_all(config);
    ASSERT_TRUE(archivo::crear_carpetas(config.parent_path()));
    std::filesystem::create_directory_symlink(config.parent_path() / "no-existe" / "config",
                                              config);
    guardar_refresco("refresco-3");
    ASSERT_TRUE(guardar_tokens(*app, sesion(), tokens("acceso-3", 600)));
    app->credenciales_en_memoria().fallos().fallar("borrar", "sin servicio de secretos");
    EXPECT_FALSE(invocar("cerrar_sesion"));
    EXPECT_EQ(salidas_sin_marca(), 1u);
    app->credenciales_en_memoria().fallos().reparar("borrar");
    app->reloj_monotono().avanzar(esperas_de_borrado[0]);
    EXPECT_TRUE(esperar_borrado());

    // A sign-in before the next attempt keeps its own token: the attempt finds a new session
    // and stops there.
    app->credenciales_en_memoria().fallos().fallar("borrar", "sin servicio de secretos");
    guardar_refresco("refresco-4");
    EXPECT_FALSE(invocar("cerrar_sesion"));
    Tokens nuevos = tokens("acceso-5", 600);
    nuevos.refresh_token = "refresco-5";
    ASSERT_TRUE(guardar_tokens(*app, sesion(), nuevos));
    app->credenciales_en_memoria().fallos().reparar("borrar");
    app->tiempo_de_ejecucion().temporizadores().esperar_pendientes(1);
    app->reloj_monotono().avanzar(esperas_de_borrado[0]);
    prueba::esperar_lo_vencido(app->tiempo_de_ejecucion());
    EXPECT_EQ(app->tiempo_de_ejecucion().temporizadores().pendientes(), 0u);
    EXPECT_EQ(prueba::refresco_guardado(*app), "refresco-5");
}

TEST_F(Sesiones, CuandoUnReintentoBorraLaCopiaQuedadaLaVentanaPrincipalLoOye) {
    auto terminadas = [&] {
        std::size_t n = 0;
        for (const auto& e : app->emisiones())
            if (e.evento == evento_salida_terminada && e.destino == "main") ++n;
        return n;
    };
    const auto& llavero = app->credenciales_en_memoria();
    guardar_refresco("refresco-1");
    ASSERT_TRUE(guardar_tokens(*app, sesion(), tokens("acceso-1", 600)));
    app->credenciales_en_memoria().fallos().fallar("borrar", "llavero bloqueado");
    EXPECT_FALSE(invocar("cerrar_sesion"));

    // The first retry still finds the store refusing: nothing is said.
    app->tiempo_de_ejecucion().temporizadores().esperar_pendientes(1);
    app->reloj_monotono().avanzar(esperas_de_borrado[0]);
    prueba::esperar_lo_vencido(app->tiempo_de_ejecucion());
    const auto borrados = llavero.desbloqueos();
    EXPECT_EQ(std::count_if(borrados.begin(), borrados.end(),
                            [](const auto& d) { return d.first == "borrar"; }),
              2);
    EXPECT_EQ(terminadas(), 0u);

    // The person unlocks the store; the next retry deletes the copy, and the page hears it.
    app->credenciales_en_memoria().fallos().reparar("borrar");
    app->tiempo_de_ejecucion().temporizadores().esperar_pendientes(1);
    app->reloj_monotono().avanzar(esperas_de_borrado[1]);
    prueba::esperar_lo_vencido(app->tiempo_de_ejecucion());
    EXPECT_EQ(terminadas(), 1u);
    EXPECT_EQ(prueba::refresco_guardado(*app), std::nullopt);
    EXPECT_EQ(app->tiempo_de_ejecucion().temporizadores().pendientes(), 0u);
}

TEST_F(Sesiones, TrasLaBajaDeLaCuentaNoQuedaSesionYSeAvisaATodasLasPaginas) {
    ASSERT_TRUE(guardar_tokens(*app, sesion(), tokens("acceso-1", 600)));
    guardar_refresco("refresco-1");
    cerrar_sesion_tras_baja(*app);
    auto emisiones = app->emisiones();
    ASSERT_EQ(emisiones.size(), 1u);
    EXPECT_FALSE(emisiones[0].destino);
    EXPECT_EQ(emisiones[0].evento, "cuenta-eliminada");
    EXPECT_EQ(emisiones[0].carga, Json(nullptr));
    // Not a sign-out by the person: the mail task is not woken.
    EXPECT_EQ(cierres_anunciados(*app), std::vector<Json>{Json(false)});
    EXPECT_EQ(prueba::refresco_guardado(*app), std::nullopt);
    EXPECT_EQ(invocar("sesion_actual"), Resultado(Json(nullptr)));

    // Failures are not reported.
    app->credenciales_en_memoria().fallos().fallar("borrar", "denegado");
    app->fallos().fallar("emitir", "sin páginas");
    cerrar_sesion_tras_baja(*app);
}

TEST_F(Sesiones, UnRefrescoRechazadoAMitadDeSesionCierralaSinUsarElTokenCaducado) {
    // Refused by the panel, or gone from the store: either way nothing can renew the session.
    for (bool rechazado : {true, false}) {
        ASSERT_TRUE(guardar_tokens(*app, sesion(), tokens("acceso-caducado", 600)));
        if (rechazado) {
            guardar_refresco("refresco-revocado");
            panel.encolar("POST", "/api/oidc/token", prueba::con_estado(401));
        }
        app->reloj_monotono().avanzar(1h);
        EXPECT_EQ(vigente(), std::unexpected(ErrorApp::unauthorized())) << rechazado;
        EXPECT_FALSE(sesion().acceso.copia()) << rechazado;
        EXPECT_EQ(prueba::refresco_guardado(*app), std::nullopt) << rechazado;
        // Signed out as at start: every page hears it, the session answers null, and the
        // welcome screen says that the session ended.
        auto emisiones = app->emisiones();
        ASSERT_FALSE(emisiones.empty());
        EXPECT_EQ(emisiones.back().evento, "sesion-caducada");
        EXPECT_EQ(invocar("sesion_actual"), Resultado(Json(nullptr))) << rechazado;
        EXPECT_EQ(invocar("aviso_de_sesion"),
                  Resultado(Json{{"motivo", "caducada"}, {"nombre", ""}}))
            << rechazado;
    }
    EXPECT_EQ(cierres_anunciados(*app), (std::vector<Json>{Json(false), Json(false)}));
}

TEST_F(Sesiones, UnPanelCaidoAMitadDeSesionNoLaCierraNiBorraElRefresco) {
    for (int estado : {500, 503}) {
        ASSERT_TRUE(guardar_tokens(*app, sesion(), tokens("acceso-caducado", 600)));
        guardar_refresco("refresco-1");
        panel.encolar("POST", "/api/oidc/token", prueba::con_estado(estado));
        app->reloj_monotono().avanzar(1h);
        auto token = vigente();
        ASSERT_FALSE(token);
        EXPECT_EQ(token.error().tipo, TipoError::panel);
        EXPECT_TRUE(sesion().acceso.copia());
        EXPECT_EQ(prueba::refresco_guardado(*app), "refresco-1");
    }
    EXPECT_TRUE(cierres_anunciados(*app).empty());
    EXPECT_TRUE(app->emisiones().empty());
}

// A token the panel has just issued is fresh: a clock far from the panel's keeps the session
// and says so, and the session is back as soon as the clock is right.
TEST_F(Sesiones, UnRelojMalPuestoGuardaLaSesionYSeRecuperaAlCorregirlo) {
    const auto hora_del_panel = responder_tokens_a_la_hora_del_panel();
    auto poner_reloj = [&](std::chrono::seconds desfase) {
        app->reloj_de_pared().fijar(hora_del_panel + desfase);
    };

    // At start, two hours ahead, asked twice as the page does until it works.
    guardar_refresco("refresco-1");
    poner_reloj(2h);
    EXPECT_EQ(invocar("sesion_actual"), prueba::rechazo(ErrorApp::reloj()));
    EXPECT_EQ(invocar("sesion_actual"), prueba::rechazo(ErrorApp::reloj()));
    EXPECT_EQ(prueba::refresco_guardado(*app), "refresco-2");
    EXPECT_FALSE(sesion().acceso.copia());
    poner_reloj(5s);
    EXPECT_EQ(invocar("sesion_actual"), Resultado(prueba::persona_ana));

    // While the person works, the clock put ahead again.
    poner_reloj(2h);
    app->reloj_monotono().avanzar(2h);
    EXPECT_EQ(vigente(), std::unexpected(ErrorApp::reloj()));
    EXPECT_TRUE(sesion().acceso.copia());
    EXPECT_EQ(prueba::refresco_guardado(*app), "refresco-2");
    poner_reloj(5s);
    EXPECT_EQ(vigente(), "acceso-2");

    // A clock behind the panel's leaves a token that has not expired usable.
    poner_reloj(-2h);
    app->reloj_monotono().avanzar(2h);
    EXPECT_EQ(vigente(), "acceso-2");

    // Nobody was signed out, nor told so.
    EXPECT_TRUE(cierres_anunciados(*app).empty());
    EXPECT_TRUE(app->emisiones().empty());
    EXPECT_EQ(invocar("aviso_de_sesion"), Resultado(Json(nullptr)));
}

// Each automatic retry of a product's cover asks for an access token twice (the product, then
// its list). A renewal cannot mend a clock: while this computer's clock stays as wrong as it was,
// the retries wait for it without spending a refresh token each; the panel is asked again once a
// minute at most, in case the difference lay with the panel's clock.
TEST_F(Sesiones, MientrasElRelojSigaIgualDeMalLosReintentosNoRenuevan) {
    const auto hora_del_panel = responder_tokens_a_la_hora_del_panel();
    auto renovaciones = [&] { return peticiones_de_token().size(); };
    // Time passes for both clocks alike.
    auto pasar = [&](std::chrono::seconds tiempo) {
        app->reloj_monotono().avanzar(tiempo);
        app->reloj_de_pared().avanzar(tiempo);
    };
    guardar_refresco("refresco-1");
    app->reloj_de_pared().fijar(hora_del_panel + 2h);
    // The retries' waits, and the renewals counted after each: at 0, 2, 6, 14, 30, 60 and 90 s.
    const std::pair<std::chrono::seconds, std::size_t> rondas[] = {
        {0s, 1}, {2s, 1}, {4s, 1}, {8s, 1}, {16s, 1}, {30s, 2}, {30s, 2}};
    for (const auto& [espera, esperadas] : rondas) {
        pasar(espera);
        EXPECT_EQ(vigente(), std::unexpected(ErrorApp::reloj()));
        EXPECT_EQ(vigente(), std::unexpected(ErrorApp::reloj()));
        EXPECT_EQ(renovaciones(), esperadas) << "tras esperar " << espera.count() << " s";
    }
    EXPECT_EQ(prueba::refresco_guardado(*app), "refresco-2");

    // Put right, the clock lets the next retry renew, and only that one.
    app->reloj_de_pared().fijar(hora_del_panel + 5s);
    EXPECT_EQ(vigente(), "acceso-2");
    EXPECT_EQ(vigente(), "acceso-2");
    EXPECT_EQ(renovaciones(), 3u);
}

// --- Races between renewals, sign-ins and sign-outs ---

TEST_F(Sesiones, DosRenovacionesALaVezHacenUnaSolaPeticion) {
    guardar_refresco("refresco-1");
    auto primera = con_json(tokens_de_panel(afirmaciones_de_ana(), "acceso-2", "refresco-2"));
    primera.retener = prueba::Retencion::respuesta;
    panel.encolar("POST", "/api/oidc/token", primera);
    // A panel that takes each refresh token once refuses a second use of "refresco-1".
    panel.responder("POST", "/api/oidc/token", prueba::con_estado(400));

    auto a = lanzar("sesion_actual");
    ASSERT_TRUE(panel.esperar_retenidas(1));
    // The lock's gate reads its switch right before renewing: that is how the test knows the
    // second renewal has come that far.
    const int lecturas = app->credenciales_en_memoria().lecturas();
    auto b = lanzar("sesion_actual");
    prueba::esperar_a([&] { return app->credenciales_en_memoria().lecturas() > lecturas; });
    panel.liberar();

    EXPECT_EQ(prueba::obtener(a), Resultado(prueba::persona_ana));
    EXPECT_EQ(prueba::obtener(b), Resultado(prueba::persona_ana));
    EXPECT_EQ(peticiones_de_token().size(), 1u);
    EXPECT_EQ(prueba::refresco_guardado(*app), "refresco-2");
}

TEST_F(Sesiones, UnRefrescoRechazadoNoBorraElQueUnInicioGuardoMientras) {
    guardar_refresco("refresco-viejo");
    auto renovacion = renovacion_con_rechazo_retenido();
    ASSERT_TRUE(panel.esperar_retenidas(1));
    guardar_refresco("refresco-nuevo"); // a sign-in finished meanwhile
    panel.liberar();

    EXPECT_EQ(prueba::obtener(renovacion), Resultado(Json(nullptr)));
    EXPECT_EQ(prueba::refresco_guardado(*app), "refresco-nuevo");
}

TEST_F(Sesiones, UnaRenovacionEmpezadaAntesDeCerrarSesionNoGuardaNada) {
    guardar_refresco("refresco-1");
    auto tardia = con_json(tokens_de_panel(afirmaciones_de_ana(), "acceso-2", "refresco-2"));
    tardia.retener = prueba::Retencion::respuesta;
    panel.encolar("POST", "/api/oidc/token", tardia);

    auto renovacion = lanzar("sesion_actual");
    ASSERT_TRUE(panel.esperar_retenidas(1));
    EXPECT_EQ(invocar("cerrar_sesion"), Resultado(Json(nullptr)));
    panel.liberar();

    EXPECT_EQ(prueba::obtener(renovacion), Resultado(Json(nullptr)));
    EXPECT_EQ(prueba::refresco_guardado(*app), std::nullopt);
    EXPECT_FALSE(sesion().acceso.copia());
    EXPECT_FALSE(sesion().desbloqueada.load());
    EXPECT_EQ(invocar("sesion_actual"), Resultado(Json(nullptr)));
    EXPECT_EQ(peticiones_de_token().size(), 1u);
}

// Started while the sign-out runs, after the session is emptied and before the stored token is
// deleted (here, from the sign-out's own announcement, as the mail watcher does).
TEST_F(Sesiones, UnaRenovacionEmpezadaDuranteElCierreDeSesionNoGuardaNada) {
    ASSERT_TRUE(guardar_tokens(*app, sesion(), tokens("acceso-1", 600)));
    guardar_refresco("refresco-1");
    auto tardia = con_json(tokens_de_panel(afirmaciones_de_ana(), "acceso-2", "refresco-2"));
    tardia.retener = prueba::Retencion::respuesta;
    panel.encolar("POST", "/api/oidc/token", tardia);
    std::future<Resultado> renovacion;
    app->escuchar(std::string(anuncio_sesion_cerrada), [&](const Json&) {
        renovacion = lanzar("sesion_actual");
        // Until it is on its way to the panel, or has answered without it.
        prueba::esperar_a([&] {
            return !peticiones_de_token().empty() ||
                   renovacion.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
    });

    EXPECT_EQ(invocar("cerrar_sesion"), Resultado(Json(nullptr)));
    panel.liberar();

    EXPECT_EQ(prueba::obtener(renovacion), Resultado(Json(nullptr)));
    EXPECT_EQ(prueba::refresco_guardado(*app), std::nullopt);
    EXPECT_FALSE(sesion().acceso.copia());
    EXPECT_EQ(invocar("sesion_actual"), Resultado(Json(nullptr)));
    EXPECT_EQ(peticiones_de_token().size(), 0u);
}

TEST_F(Sesiones, UnaRenovacionEmpezadaAntesDeOtroInicioNoLoPisa) {
    guardar_refresco("refresco-a");
    auto tardia = con_json(tokens_de_panel(afirmaciones_de_ana(), "acceso-a2", "refresco-a2"));
    tardia.retener = prueba::Retencion::respuesta;
    panel.encolar("POST", "/api/oidc/token", tardia);

    auto renovacion = lanzar("sesion_actual");
    ASSERT_TRUE(panel.esperar_retenidas(1));
    Json de_bea = afirmaciones_de_ana();
    de_bea["email"] = "bea@example.com";
    de_bea["name"] = "Bea";
    const Tokens inicio{prueba::token_de_identidad_sin_firmar(de_bea), "acceso-b", "refresco-b",
                        600};
    ASSERT_TRUE(guardar_tokens(*app, sesion(), inicio));
    panel.liberar();

    const Json bea = {{"email", "bea@example.com"}, {"nombre", "Bea"}};
    EXPECT_EQ(prueba::obtener(renovacion), Resultado(bea));
    EXPECT_EQ(prueba::refresco_guardado(*app), "refresco-b");
    EXPECT_EQ(vigente(), "acceso-b");
    EXPECT_EQ(invocar("sesion_actual"), Resultado(bea));
}

// Started while the program starts, the first answer is the page's first answer: a renewal
// still on its way is waited for, never sent twice, even when it fails.
TEST_F(Sesiones, LaRespuestaEmpezadaAlArrancarEsLaPrimeraYNoRepiteLaRenovacion) {
    guardar_refresco("refresco-1");
    auto caida = prueba::con_estado(503, "mantenimiento");
    caida.retener = prueba::Retencion::respuesta;
    panel.encolar("POST", "/api/oidc/token", caida);
    responder_tokens("acceso-2", "refresco-2");

    adelantar_sesion_actual(*app);
    ASSERT_TRUE(panel.esperar_retenidas(1));
    auto primera = lanzar("sesion_actual");
    prueba::esperar_a([&] { return !sesion().adelantada.copia(); });
    panel.liberar();
    EXPECT_EQ(prueba::obtener(primera), prueba::rechazo(ErrorApp::panel(503, "mantenimiento")));
    EXPECT_EQ(peticiones_de_token().size(), 1u);

    // The page asks again after an outage: that is a new renewal.
    EXPECT_EQ(invocar("sesion_actual"), Resultado(prueba::persona_ana));
    EXPECT_EQ(peticiones_de_token().size(), 2u);
    EXPECT_EQ(prueba::refresco_guardado(*app), "refresco-2");
}

// A secret store whose first read of the refresh token from now on runs a change of session
// (or of the store) right after it answers: the work then goes on from what it read.
class LlaveroConGancho final : public Credenciales {
  public:
    void tras_leer_el_refresco(std::function<void()> gancho) { gancho_ = std::move(gancho); }
    memoria::CredencialesEnMemoria& guardadas() { return guardadas_; }

    std::expected<std::optional<std::string>, std::string>
    leer(std::string_view servicio, std::string_view entrada, Desbloqueo desbloqueo) override {
        auto r = guardadas_.leer(servicio, entrada, desbloqueo);
        if (entrada == entrada_refresco && gancho_) std::exchange(gancho_, {})();
        return r;
    }
    std::expected<void, std::string> guardar(std::string_view servicio, std::string_view entrada,
                                             std::string_view valor,
                                             Desbloqueo desbloqueo) override {
        return guardadas_.guardar(servicio, entrada, valor, desbloqueo);
    }
    std::expected<void, std::string> borrar(std::string_view servicio, std::string_view entrada,
                                            Desbloqueo desbloqueo) override {
        return guardadas_.borrar(servicio, entrada, desbloqueo);
    }
    std::expected<void, std::string> comprobar_escritura(Desbloqueo desbloqueo) override {
        return guardadas_.comprobar_escritura(desbloqueo);
    }

  private:
    memoria::CredencialesEnMemoria guardadas_;
    std::function<void()> gancho_;
};

// The panel's refusal of the refresh token is nothing the person did: its deletion never
// brings the keyring's prompt, even in a renewal the person asked for, when the keyring locks
// while the token travels or between the deletion's read and the deletion itself.
TEST_F(Sesiones, ElBorradoDeUnRefrescoRechazadoNuncaMuestraElAvisoDelLlavero) {
    const struct {
        std::string_view caso;
        bool tras_leerlo;
    } casos[] = {{"locked while the token travels", false},
                 {"locked once the deletion read the token", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        app = arrancar();
        auto llavero = std::make_shared<LlaveroConGancho>();
        app->credenciales_en_memoria().reenviar_a(llavero);
        guardar_refresco("refresco-1");
        auto renovacion = renovacion_con_rechazo_retenido();
        ASSERT_TRUE(panel.esperar_retenidas(1));
        // The person would unlock it at a prompt: only the count of prompts tells.
        auto cerrar = [&] { llavero->guardadas().bloquear(true); };
        if (c.tras_leerlo)
            llavero->tras_leer_el_refresco(cerrar);
        else
            cerrar();
        panel.liberar();

        EXPECT_EQ(prueba::obtener(renovacion), Resultado(Json(nullptr)));
        EXPECT_EQ(llavero->guardadas().avisos(), 0);
        EXPECT_TRUE(llavero->guardadas().bloqueado());
        EXPECT_EQ(llavero->guardadas().entradas(),
                  (std::map<std::pair<std::string, std::string>, std::string>{
                      {{std::string(servicio_del_llavero), std::string(entrada_refresco)},
                       "refresco-1"}}));
    }
}

// The sign-outs of the re-entry and account-deletion paths come from no click on the keyring's
// behalf: a locked keyring keeps the token and shows no prompt, then or at the retries.
TEST_F(Sesiones, OlvidarLaSesionNuncaMuestraElAvisoDelLlavero) {
    for (const bool con_sesion : {true, false}) {
        SCOPED_TRACE(con_sesion ? "with the session state" : "without it");
        app = con_sesion ? arrancar()
                         : std::make_unique<memoria::AplicacionEnMemoria>(carpeta.carpetas(),
                                                                          EstadosGestionados{});
        if (con_sesion) {
            ASSERT_TRUE(guardar_tokens(*app, sesion(), tokens("acceso-1", 600)));
        }
        guardar_refresco("refresco-1");
        auto& llavero = app->credenciales_en_memoria();
        llavero.bloquear(true);

        olvidar_sesion(*app);
        ASSERT_EQ(llavero.avisos(), 0);
        if (con_sesion) {
            EXPECT_FALSE(sesion().acceso.copia());
            const auto& temporizadores = app->tiempo_de_ejecucion().temporizadores();
            for (std::size_t i = 0; i < esperas_de_borrado.size(); ++i) {
                prueba::esperar_a([&] { return temporizadores.pendientes() >= 1; });
                app->reloj_monotono().avanzar(esperas_de_borrado[i]);
                prueba::esperar_a([&] { return llavero.desbloqueos().size() >= i + 3; });
            }
        }
        EXPECT_EQ(llavero.avisos(), 0);
        EXPECT_TRUE(llavero.bloqueado());
        EXPECT_EQ(prueba::refresco_guardado(*app), "refresco-1");
    }
}

// The page asks for the session by itself (after an outage, or told that a session ended): a
// locked keyring is told at once, without its prompt, whether the lock's gate or a renewal
// reads it. The person's click may bring the prompt.
TEST_F(Sesiones, LaSesionQueLaPaginaPreguntaPorSiSolaNuncaMuestraElAvisoDelLlavero) {
    const Json automatica = {{"automatica", true}};
    const auto por_el_llavero =
        prueba::rechazo(ErrorApp::interno(std::string("llavero: ") + std::string(almacen_cerrado) +
                                              ": la entrada está en un llavero bloqueado",
                                          Causa::almacen_cerrado));

    // At start, before any session in this run: the lock's gate reads the stored session, and
    // its switch when there is one (the click then meets the lock).
    responder_tokens("acceso-2", "refresco-2");
    for (const bool interruptor : {false, true}) {
        SCOPED_TRACE(interruptor ? "with the lock switched on" : "without the lock");
        app = arrancar();
        auto& llavero = app->credenciales_en_memoria();
        guardar_refresco("refresco-1");
        if (interruptor) fijar_interruptor("1");
        llavero.bloquear(true);
        EXPECT_EQ(invocar("sesion_actual", automatica), por_el_llavero);
        EXPECT_EQ(llavero.avisos(), 0);
        EXPECT_EQ(invocar("sesion_actual"), interruptor ? prueba::rechazo(ErrorApp::bloqueada())
                                                        : Resultado(prueba::persona_ana));
        EXPECT_EQ(llavero.avisos(), 1);
    }

    // A session ended in this run when the panel refused its token, and the keyring locked
    // before that token could be deleted: the renewal reads the stored session.
    app = arrancar();
    auto llavero = std::make_shared<LlaveroConGancho>();
    app->credenciales_en_memoria().reenviar_a(llavero);
    Tokens con_refresco = tokens("acceso-1", 600);
    con_refresco.refresh_token = "refresco-1";
    ASSERT_TRUE(guardar_tokens(*app, sesion(), con_refresco));
    app->reloj_monotono().avanzar(1h);
    panel.encolar("POST", "/api/oidc/token", prueba::con_estado(401));
    llavero->tras_leer_el_refresco([&] { llavero->guardadas().bloquear(true); });
    EXPECT_EQ(vigente(), std::unexpected(ErrorApp::unauthorized()));
    ASSERT_FALSE(sesion().acceso.copia());

    EXPECT_EQ(invocar("sesion_actual", automatica), por_el_llavero);
    EXPECT_EQ(llavero->guardadas().avisos(), 0);
    // The click unlocks it; the panel refuses the token again, which now goes.
    panel.encolar("POST", "/api/oidc/token", prueba::con_estado(401));
    EXPECT_EQ(invocar("sesion_actual"), Resultado(Json(nullptr)));
    EXPECT_EQ(llavero->guardadas().avisos(), 1);
    EXPECT_TRUE(llavero->guardadas().entradas().empty());
}

// A sign-in, a sign-out or an unlock that lands after the early answer's work read the stored
// session, but before it answers, outdates that answer too.
TEST_F(Sesiones, UnCambioDeSesionMientrasSeAdelantaLaRespuestaLaDeja) {
    const struct {
        std::string_view caso;
        bool bloqueo;
        std::function<void()> cambio;
        Resultado esperado;
    } casos[] = {
        // Nothing stored: the renewal finds no token, and a sign-in finishes right then.
        {"un inicio de sesión", false,
         [&] { EXPECT_TRUE(guardar_tokens(*app, sesion(), tokens("acceso-1", 600))); },
         Resultado(prueba::persona_ana)},
        // The lock's gate finds a session to guard, and the person ends it right then.
        {"una salida", true, [&] { EXPECT_TRUE(cerrar_sesion(*app, sesion())); },
         Resultado(Json(nullptr))},
        // The same, and the person passes the verification right then: the lock is open.
        {"un desbloqueo", true, [&] { EXPECT_TRUE(desbloquear(*app, nullptr, sesion(), "m")); },
         Resultado(prueba::persona_ana)},
    };
    responder_tokens("acceso-2", "refresco-2");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        app = arrancar();
        auto llavero = std::make_shared<LlaveroConGancho>();
        app->credenciales_en_memoria().reenviar_a(llavero);
        if (c.bloqueo) {
            fijar_interruptor("1");
            guardar_refresco("refresco-1");
        }
        // The change lands, and the work goes on only once the page's first question waits
        // for it, so that even a failure it answers would be given.
        llavero->tras_leer_el_refresco([&] {
            c.cambio();
            prueba::esperar_a([&] { return !sesion().adelantada.copia(); });
        });
        adelantar_sesion_actual(*app);
        EXPECT_EQ(invocar("sesion_actual"), c.esperado);
    }
    // Only the unlock renewed.
    EXPECT_EQ(peticiones_de_token().size(), 1u);
}

// An early answer that no longer holds is not given: a failure over before the page asked is
// tried again, and a sign-in or a sign-out after the answer outdates it.
TEST_F(Sesiones, UnaRespuestaAdelantadaQueYaNoValeNoSeDa) {
    guardar_refresco("refresco-1");
    panel.encolar("POST", "/api/oidc/token", prueba::con_estado(503, "mantenimiento"));
    responder_tokens("acceso-2", "refresco-2");
    adelantar_sesion_actual(*app);
    esperar_adelantada_lista();
    EXPECT_EQ(invocar("sesion_actual"), Resultado(prueba::persona_ana));
    EXPECT_EQ(peticiones_de_token().size(), 2u);

    // Signed in now, the early answer is taken after a sign-out.
    adelantar_sesion_actual(*app);
    esperar_adelantada_lista();
    EXPECT_EQ(invocar("cerrar_sesion"), Resultado(Json(nullptr)));
    EXPECT_EQ(invocar("sesion_actual"), Resultado(Json(nullptr)));

    // Signed out, it is taken after a sign-in.
    adelantar_sesion_actual(*app);
    esperar_adelantada_lista();
    ASSERT_TRUE(guardar_tokens(*app, sesion(), tokens("acceso-3", 600)));
    EXPECT_EQ(invocar("sesion_actual"), Resultado(prueba::persona_ana));
    EXPECT_EQ(peticiones_de_token().size(), 2u);
}

} // namespace
} // namespace quenlora

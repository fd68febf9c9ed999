// The lock's way out through the browser: while the lock on open guards a stored session, a
// sign-in must prove that the person has just typed their credentials at the panel, against a
// panel that answers as a standard OpenID provider does.

#include <gtest/gtest.h>

#include "acceso/bloqueo.hpp"
#include "acceso/login.hpp"
#include "acceso/sesion.hpp"
#include "apoyo_acceso.hpp"
#include "dobles/proveedor_oidc.hpp"

namespace quenlora {
namespace {

using namespace std::chrono_literals;
using R = ResultadoVerificacion;

const Json textos = {{"titulo", "Sesión iniciada"}, {"cuerpo", "Vuelve"}, {"error", "No"}};
// 2026-12-15 12:00 UTC.
const auto hoy = std::chrono::system_clock::time_point(std::chrono::seconds(1797336000));

class SalidaDelBloqueo : public prueba::ConPanel {
  protected:
    SalidaDelBloqueo() { preparar(); }

    // This device today: no verification can be shown.
    void preparar() {
        app->reloj_de_pared().fijar(hoy);
        app->verificacion_en_memoria().fijar(false, R::NoDisponible);
    }
    void nuevo_arranque() {
        app = arrancar();
        preparar();
    }

    void bloquear() {
        fijar_interruptor("1");
        guardar_refresco("refresco-guardado");
    }

    // A sign-in from the click to the answer; `navegador` turns the address the program opened
    // into the one the browser visits (a person may edit it).
    Resultado entrar(const std::function<std::string(std::string)>& navegador) {
        const std::size_t antes = app->abridor_en_memoria().bitacora().operaciones().size();
        auto login = lanzar("login_quenlora", {{"textos", textos}, {"otraCuenta", true}});
        std::vector<std::string> abiertas;
        prueba::esperar_a([&] {
            abiertas = app->abridor_en_memoria().bitacora().operaciones();
            return abiertas.size() > antes;
        });
        direccion = abiertas.back().substr(std::string("abrir_direccion ").size());
        PeticionHttp peticion;
        peticion.url = navegador(direccion);
        auto r = cliente_del_panel().enviar(peticion);
        EXPECT_TRUE(r && r->estado() == 200) << (r ? r->estado() : 0);
        return prueba::obtener(login);
    }

    // The address without the pairs that ask for a fresh authentication.
    static std::string sin_reautenticar(std::string d) {
        for (const std::string par : {"&prompt=login", "&max_age=0"})
            if (auto p = d.find(par); p != std::string::npos) d.erase(p, par.size());
        return d;
    }

    std::string direccion;
    // How far the panel's clock runs ahead of this one.
    std::chrono::seconds desfase{0};
    prueba::ProveedorOidc proveedor{panel, prueba::afirmaciones_de_ana(),
                                    [this] { return app->reloj_de_pared().ahora() + desfase; }};
};

TEST_F(SalidaDelBloqueo, SoloUnaAutenticacionRecienteAbreElBloqueo) {
    const struct {
        std::string_view caso;
        bool siempre_auth_time;
        std::function<std::string(std::string)> navegador;
        Resultado esperado;
    } casos[] = {
        {"el navegador pide lo que el programa pidió", false, [](std::string d) { return d; },
         Resultado(prueba::persona_ana)},
        {"quitado de la dirección, sin auth_time", false, sin_reautenticar,
         prueba::rechazo(ErrorApp::bloqueada())},
        {"quitado de la dirección, auth_time de ayer", true, sin_reautenticar,
         prueba::rechazo(ErrorApp::bloqueada())},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        nuevo_arranque();
        bloquear();
        // The browser still holds yesterday's session with the panel.
        proveedor.sesion_del_navegador(hoy - 24h);
        proveedor.siempre_auth_time(c.siempre_auth_time);
        ASSERT_EQ(invocar("sesion_actual"), prueba::rechazo(ErrorApp::bloqueada()));

        EXPECT_EQ(entrar(c.navegador), c.esperado);
        auto p = prueba::parametros_de(direccion);
        EXPECT_EQ(p["prompt"], "login");
        EXPECT_EQ(p["max_age"], "0");
        if (c.esperado) {
            EXPECT_EQ(invocar("sesion_actual"), Resultado(prueba::persona_ana));
            EXPECT_EQ(prueba::refresco_guardado(*app), "refresco-codigo-1");
        } else {
            // Nothing of that sign-in was kept, and the lock is as it was.
            EXPECT_EQ(invocar("sesion_actual"), prueba::rechazo(ErrorApp::bloqueada()));
            EXPECT_EQ(prueba::refresco_guardado(*app), "refresco-guardado");
        }
    }
}

// The authentication lies within the allowance either side of the sign-in, or it proves
// nothing; past it, the token's time of issue tells whether this computer's clock is why.
TEST_F(SalidaDelBloqueo, SoloUnaAutenticacionDentroDeLaHolguraAbreElBloqueo) {
    const struct {
        std::string_view caso;
        std::chrono::seconds desfase;
        // When the browser's session with the panel was authenticated, if it holds one.
        std::optional<std::chrono::system_clock::time_point> sesion;
        Resultado esperado;
    } casos[] = {
        {"el panel atrasado hasta la holgura", -holgura_de_reloj, std::nullopt,
         Resultado(prueba::persona_ana)},
        {"el panel atrasado más", -holgura_de_reloj - 1s, std::nullopt,
         prueba::rechazo(ErrorApp::reloj())},
        {"el panel adelantado hasta la holgura", holgura_de_reloj, std::nullopt,
         Resultado(prueba::persona_ana)},
        {"el panel adelantado más", holgura_de_reloj + 1s, std::nullopt,
         prueba::rechazo(ErrorApp::reloj())},
        {"con los relojes de acuerdo, una autenticación de mañana", 0s, hoy + 24h,
         prueba::rechazo(ErrorApp::bloqueada())},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        nuevo_arranque();
        bloquear();
        desfase = c.desfase;
        if (c.sesion) {
            // A provider that names that session's time whether or not it was asked to.
            proveedor.sesion_del_navegador(*c.sesion);
            proveedor.siempre_auth_time(true);
        }
        EXPECT_EQ(entrar(c.sesion ? sin_reautenticar : +[](std::string d) { return d; }),
                  c.esperado);
        proveedor.siempre_auth_time(false);
        if (!c.esperado) {
            EXPECT_EQ(prueba::refresco_guardado(*app), "refresco-guardado");
        }
    }
}

TEST_F(SalidaDelBloqueo, SinBloqueoElInicioNoPideReautenticarNiAuthTime) {
    fijar_interruptor("1");
    proveedor.sesion_del_navegador(hoy - 24h);
    EXPECT_EQ(entrar([](std::string d) { return d; }), Resultado(prueba::persona_ana));
    EXPECT_FALSE(prueba::parametros_de(direccion).contains("max_age"));
    EXPECT_EQ(proveedor.autenticaciones(), 1);
}

TEST_F(SalidaDelBloqueo, TrasSalirPorElNavegadorSePuedeQuitarElBloqueoSinVerificador) {
    bloquear();
    proveedor.sesion_del_navegador(hoy - 24h);
    ASSERT_EQ(entrar([](std::string d) { return d; }), Resultado(prueba::persona_ana));
    const Json quitar = {{"activar", false}, {"mensaje", "m"}};
    const Json poner = {{"activar", true}, {"mensaje", "m"}};
    // Switching on still needs a verifier.
    EXPECT_EQ(invocar("fijar_bloqueo", poner), prueba::rechazo(ErrorApp::sin_verificacion()));
    EXPECT_EQ(invocar("fijar_bloqueo", quitar), Resultado(Json(false)));
    EXPECT_EQ(invocar("bloqueo_estado"), Resultado(Json{{"disponible", false}, {"activo", false}}));

    // The proof counts for a while only.
    fijar_interruptor("1");
    app->reloj_monotono().avanzar(vigencia_de_la_autenticacion_nueva + 1s);
    EXPECT_EQ(invocar("fijar_bloqueo", quitar), prueba::rechazo(ErrorApp::sin_verificacion()));
    EXPECT_EQ(invocar("bloqueo_estado"), Resultado(Json{{"disponible", false}, {"activo", true}}));
}

TEST_F(SalidaDelBloqueo, LaPruebaDeLaAutenticacionNuevaAcabaConLaSesion) {
    const Json quitar = {{"activar", false}, {"mensaje", "m"}};
    const struct {
        std::string_view caso;
        std::function<void()> salir;
    } salidas[] = {
        {"la persona cierra sesión",
         [&] { EXPECT_EQ(invocar("cerrar_sesion"), Resultado(Json(nullptr))); }},
        {"la cuenta se da de baja", [&] { cerrar_sesion_tras_baja(*app); }},
    };
    for (const auto& s : salidas) {
        SCOPED_TRACE(s.caso);
        nuevo_arranque();
        bloquear();
        ASSERT_EQ(entrar([](std::string d) { return d; }), Resultado(prueba::persona_ana));
        s.salir();
        EXPECT_EQ(invocar("fijar_bloqueo", quitar), prueba::rechazo(ErrorApp::sin_verificacion()));
        EXPECT_EQ(invocar("bloqueo_estado"),
                  Resultado(Json{{"disponible", false}, {"activo", true}}));
    }
}

TEST_F(SalidaDelBloqueo, UnInicioNormalNoSirveParaQuitarElBloqueo) {
    const Json quitar = {{"activar", false}, {"mensaje", "m"}};
    fijar_interruptor("1");
    proveedor.sesion_del_navegador(hoy - 24h);
    ASSERT_EQ(entrar([](std::string d) { return d; }), Resultado(prueba::persona_ana));
    EXPECT_EQ(invocar("fijar_bloqueo", quitar), prueba::rechazo(ErrorApp::sin_verificacion()));

    // Nor one after the lock's way out: the later sign-in proved nothing.
    nuevo_arranque();
    bloquear();
    ASSERT_EQ(entrar([](std::string d) { return d; }), Resultado(prueba::persona_ana));
    ASSERT_EQ(entrar(sin_reautenticar), Resultado(prueba::persona_ana));
    EXPECT_EQ(invocar("fijar_bloqueo", quitar), prueba::rechazo(ErrorApp::sin_verificacion()));
}

} // namespace
} // namespace quenlora

#include "acceso/login.hpp"

#include <atomic>
#include <optional>
#include <vector>

#include "acceso/escucha.hpp"
#include "acceso/llavero.hpp"
#include "acceso/sesion.hpp"
#include "acceso/tokens.hpp"
#include "base/cripto.hpp"
#include "base/url.hpp"
#include "contexto/panel.hpp"

namespace quenlora {
namespace {

// How the wait for the browser ended when the browser did not end it.
enum class Motivo : int { ninguno, cancelado, agotado, cierre };

struct Final {
    Senal senal;
    std::atomic<Motivo> motivo{Motivo::ninguno};

    // The first reason counts.
    void marcar(Motivo m) {
        Motivo ninguno = Motivo::ninguno;
        motivo.compare_exchange_strong(ninguno, m);
        senal.activar();
    }

    ErrorApp error() const {
        switch (motivo.load()) {
        case Motivo::agotado:
            return ErrorApp::timeout(static_cast<std::uint64_t>(
                std::chrono::duration_cast<std::chrono::milliseconds>(espera_del_navegador)
                    .count()));
        case Motivo::cierre:
            return ErrorApp::interno("el programa se está cerrando");
        default:
            return ErrorApp::cancelado();
        }
    }
};

// Serves connections until one brings the code, the browser comes back without one,
// `cancelar` fires or the time runs out.
std::expected<std::string, ErrorApp> esperar_al_navegador(Aplicacion& app, Sesion& sesion,
                                                          EscuchaLocal& escucha,
                                                          std::string_view estado,
                                                          const TextosDeVuelta& textos) {
    auto senal = Senal::crear();
    if (!senal) return std::unexpected(ErrorApp::interno(senal.error()));
    Final fin{std::move(*senal)};
    auto& tiempo = app.tiempo_de_ejecucion();

    // From here on a cancel reaches this sign-in.
    auto suscripcion = sesion.cancelar.suscribir([&fin] { fin.marcar(Motivo::cancelado); });
    Temporizador limite(
        tiempo, tiempo.reloj().ahora() + espera_del_navegador,
        [&fin](bool vencido) { fin.marcar(vencido ? Motivo::agotado : Motivo::cierre); });

    for (;;) {
        auto peticion = escucha.siguiente_peticion(fin.senal, tiempo, espera_por_conexion);
        if (!peticion) return std::unexpected(ErrorApp::interno(peticion.error()));
        if (!*peticion) return std::unexpected(fin.error());
        Veredicto veredicto = juzgar_peticion((*peticion)->cabeza, estado, textos);
        (*peticion)->conexion.responder(veredicto.respuesta, fin.senal);
        switch (veredicto.fin) {
        case Veredicto::Fin::seguir:
            continue;
        case Veredicto::Fin::cancelado:
            return std::unexpected(ErrorApp::cancelado());
        case Veredicto::Fin::codigo:
            return std::move(veredicto.codigo);
        }
    }
}

} // namespace

std::string aleatorio_base64url(std::size_t n) {
    return cripto::base64_url(cripto::bytes_aleatorios(n));
}

std::string desafio_pkce(std::string_view verificador) {
    const auto resumen = cripto::sha256(verificador);
    return cripto::base64_url(
        std::string_view(reinterpret_cast<const char*>(resumen.data()), resumen.size()));
}

std::expected<std::string, ErrorApp>
url_de_autorizacion(std::string_view panel, std::string_view redireccion, std::string_view estado,
                    std::string_view nonce, std::string_view desafio, bool otra_cuenta,
                    bool reciente) {
    auto base = url::analizar(std::string(panel) + "/oidc/authorize");
    if (!base) return std::unexpected(ErrorApp::interno("url del panel: " + base.error()));

    std::vector<url::Par> pares = {
        {"response_type", "code"},
        {"client_id", std::string(cliente_oidc)},
        {"redirect_uri", std::string(redireccion)},
        {"scope", "openid email profile offline_access"},
        {"state", std::string(estado)},
        {"nonce", std::string(nonce)},
        {"code_challenge", std::string(desafio)},
        {"code_challenge_method", "S256"},
    };
    if (otra_cuenta || reciente) pares.push_back({"prompt", "login"});
    // "prompt" is only a request that the browser's address bar can drop; with "max_age" the
    // answer must carry "auth_time", which is what is checked.
    if (reciente) pares.push_back({"max_age", "0"});

    // The pairs go after any query the address already has, before its fragment.
    std::string direccion = base->href();
    std::string fragmento;
    if (const auto& f = base->fragmento_crudo()) {
        fragmento = "#" + *f;
        direccion.resize(direccion.size() - fragmento.size());
    }
    const auto& consulta = base->consulta_cruda();
    if (!consulta)
        direccion += '?';
    else if (!consulta->empty())
        direccion += '&';
    return direccion + url::codificar_formulario(pares) + fragmento;
}

bool autenticacion_reciente(const Json& afirmaciones, std::chrono::system_clock::time_point inicio,
                            std::chrono::system_clock::time_point ahora) {
    auto auth_time = afirmaciones.find("auth_time");
    if (auth_time == afirmaciones.end() || !auth_time->is_number()) return false;
    auto segundos = [](std::chrono::system_clock::time_point t) {
        return std::chrono::duration<double>(t.time_since_epoch()).count();
    };
    const double cuando = auth_time->get<double>();
    return cuando >= segundos(inicio - holgura_de_reloj) &&
           cuando <= segundos(ahora + holgura_de_reloj);
}

std::expected<Persona, ErrorApp> entrar_por_navegador(Aplicacion& app, const TextosDeVuelta& textos,
                                                      Sesion& sesion, bool otra_cuenta) {
    // Taken before the browser opens: an authentication for this sign-in comes after it.
    const auto inicio = app.reloj().ahora();
    // The session is kept in the secret store: with none answering, or one locked whose prompt
    // the person dismissed, no sign-in could last, and they are told now, not after the whole
    // sign-in in the browser. A locked store that holds nothing of ours yet reads as empty, so
    // where the token will be written is looked at too; the person's click may bring the
    // store's prompt to unlock it.
    if (auto almacen =
            leer_credencial(app.credenciales(), entrada_refresco, Desbloqueo::preguntando);
        !almacen)
        return std::unexpected(almacen.error());
    if (auto escritura = comprobar_escritura(app.credenciales(), Desbloqueo::preguntando);
        !escritura)
        return std::unexpected(escritura.error());
    const auto cerrado = comprobar_bloqueo_al_abrir(app, sesion, Desbloqueo::preguntando);
    const bool reciente = !cerrado || *cerrado;
    auto escucha = EscuchaLocal::abrir();
    if (!escucha) return std::unexpected(ErrorApp::interno(escucha.error()));
    const std::string redireccion =
        "http://127.0.0.1:" + std::to_string(escucha->puerto()) + "/callback";

    const std::string verificador = aleatorio_base64url(32);
    const std::string desafio = desafio_pkce(verificador);
    const std::string estado = aleatorio_base64url(16);
    const std::string nonce = aleatorio_base64url(16);

    auto direccion = url_de_autorizacion(url_del_panel(app.sistema()), redireccion, estado, nonce,
                                         desafio, otra_cuenta, reciente);
    if (!direccion) return std::unexpected(direccion.error());
    if (auto abierto = app.abridor().abrir_direccion(*direccion); !abierto)
        return std::unexpected(ErrorApp::interno(
            "no se pudo abrir el navegador: " + abierto.error(), Causa::navegador));

    auto codigo = esperar_al_navegador(app, sesion, *escucha, estado, textos);
    if (!codigo) return std::unexpected(codigo.error());

    auto tokens = pedir_tokens(app, {{"grant_type", "authorization_code"},
                                     {"code", *codigo},
                                     {"client_id", std::string(cliente_oidc)},
                                     {"redirect_uri", redireccion},
                                     {"code_verifier", verificador}});
    if (!tokens) return std::unexpected(tokens.error());

    const auto ahora = app.reloj().ahora();
    auto afirmaciones = decodificar_id_token(tokens->id_token, ahora);
    if (!afirmaciones) return std::unexpected(afirmaciones.error());
    // The nonce ties the ID token to this sign-in: one minted for another is refused.
    auto recibido = afirmaciones->find("nonce");
    if (recibido == afirmaciones->end() || !recibido->is_string() ||
        recibido->get<std::string>() != nonce)
        return std::unexpected(ErrorApp::unauthorized());
    if (reciente && !autenticacion_reciente(*afirmaciones, inicio, ahora))
        return std::unexpected(reloj_desfasado(*afirmaciones, ahora) ? ErrorApp::reloj()
                                                                     : ErrorApp::bloqueada());

    return guardar_tokens(app, sesion, *tokens, reciente);
}

void cancelar_login(Sesion& sesion) {
    sesion.cancelar.notificar_a_todos();
}

} // namespace quenlora

// The web panel's side of a sign-in and of opening a product, as the program talks to it:
// authorization with PKCE, the token endpoint (code and refresh token), the person's products,
// one-time entry tickets and the entry page that takes a ticket.

#include <algorithm>
#include <charconv>
#include <chrono>

#include "base/cripto.hpp"
#include "base/url.hpp"
#include "contexto/valores_de_compilacion.hpp"
#include "dobles/token_de_prueba.hpp"
#include "sitio.hpp"

namespace quenlora::prueba::extremo {
namespace {

// autorizar requires this client_id, and every id token carries it as "aud".
constexpr std::string_view cliente = "quenlora-app";

std::string https(std::string_view host, std::string_view ruta) {
    return "https://" + std::string(host) + std::string(ruta);
}

// Takes `valor` out of `lista`; false when it was not there.
bool consumir(std::vector<std::string>& lista, const std::string& valor) {
    // Only the first equal entry is removed, so a value stored twice can be consumed twice.
    auto it = std::ranges::find(lista, valor);
    if (it == lista.end()) return false;
    lista.erase(it);
    return true;
}

std::int64_t segundos_ahora() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Builds the token response. iat is the clock plus estado.desfase, and exp is one hour later. A
// new access token and refresh token are recorded, so con_acceso_valido and the refresh grant will
// accept them. An empty nonce leaves that claim out, and auth_time is added only when given.
RespuestaDePrueba tokens(EstadoDelPanel& estado, const std::string& nonce,
                         std::optional<std::int64_t> auth_time = std::nullopt) {
    std::int64_t ahora = segundos_ahora();
    {
        std::lock_guard bloqueo(estado.mutex);
        // The offset lets a test move the id token's times away from the real clock;
        // desfasar_reloj sets it.
        ahora += estado.desfase;
    }
    Json afirmaciones = {{"aud", cliente},
                         {"iat", ahora},
                         {"exp", ahora + 3600},
                         {"email", "ana@" + std::string(configuracion::compilacion::dominio)},
                         {"name", "Ana Prueba"}};
    if (!nonce.empty()) afirmaciones["nonce"] = nonce;
    if (auth_time) afirmaciones["auth_time"] = *auth_time;
    std::lock_guard bloqueo(estado.mutex);
    const std::string acceso = estado.nuevo("acceso");
    const std::string renovacion = estado.nuevo("renovacion");
    estado.accesos.push_back(acceso);
    estado.renovacion.push_back(renovacion);
    return json_({{"id_token", token_de_identidad_sin_firmar(afirmaciones)},
                  {"access_token", acceso},
                  {"refresh_token", renovacion},
                  {"expires_in", 3600}});
}

std::string de_formulario(const PeticionRecibida& p, const std::string& nombre) {
    for (const auto& [n, v] : p.formulario)
        if (n == nombre) return v;
    return {};
}

} // namespace

namespace panel {

// Any failed check answers 400 directly, with no redirect back to the caller.
RespuestaDePrueba autorizar(const PeticionRecibida& p, EstadoDelPanel& estado) {
    const std::string redireccion = parametro(p.consulta, "redirect_uri");
    auto vuelta = url::analizar(redireccion);
    // Only the program's loopback listener gets a code.
    if (parametro(p.consulta, "client_id") != cliente || !vuelta || vuelta->esquema() != "http" ||
        vuelta->nombre_host() != "127.0.0.1" ||
        parametro(p.consulta, "code_challenge_method") != "S256" ||
        parametro(p.consulta, "response_type") != "code")
        return estado_(400);
    std::string codigo;
    {
        std::lock_guard bloqueo(estado.mutex);
        // The code stores the redirect address, nonce, challenge and auth_time, for token() to
        // check against later.
        codigo = estado.nuevo("codigo");
        // With "max_age" a provider must say when the person authenticated.
        std::optional<std::int64_t> auth_time;
        // auth_time is the real clock at authorization, without estado.desfase.
        if (!parametro(p.consulta, "max_age").empty()) auth_time = segundos_ahora();
        estado.codigos[codigo] = {redireccion, parametro(p.consulta, "nonce"),
                                  parametro(p.consulta, "code_challenge"), auth_time};
    }
    return redirigir(
        redireccion + "?" +
        url::codificar_formulario({{"code", codigo}, {"state", parametro(p.consulta, "state")}}));
}

RespuestaDePrueba token(const PeticionRecibida& p, EstadoDelPanel& estado) {
    const std::string tipo = de_formulario(p, "grant_type");
    if (tipo == "authorization_code") {
        CodigoPendiente pendiente;
        {
            std::lock_guard bloqueo(estado.mutex);
            // The code is erased before the verifier is checked, so it works once even if that
            // check then fails.
            auto it = estado.codigos.find(de_formulario(p, "code"));
            if (it == estado.codigos.end()) return json_({{"error", "invalid_grant"}}, 400);
            pendiente = it->second;
            estado.codigos.erase(it);
        }
        // For PKCE S256, the base64url of the SHA-256 of code_verifier must equal the stored
        // challenge, and redirect_uri must match the stored one exactly.
        const auto resumen = cripto::sha256(de_formulario(p, "code_verifier"));
        const std::string desafio = cripto::base64_url(
            std::string_view(reinterpret_cast<const char*>(resumen.data()), resumen.size()));
        if (desafio != pendiente.desafio ||
            de_formulario(p, "redirect_uri") != pendiente.redireccion)
            return json_({{"error", "invalid_grant"}}, 400);
        return tokens(estado, pendiente.nonce, pendiente.auth_time);
    }
    if (tipo == "refresh_token") {
        {
            std::lock_guard bloqueo(estado.mutex);
            // Each refresh token is single use. tokens() then issues a new pair, whose id token
            // has no nonce and no auth_time.
            if (!consumir(estado.renovacion, de_formulario(p, "refresh_token")))
                return json_({{"error", "invalid_grant"}}, 400);
        }
        return tokens(estado, "");
    }
    // A missing or unknown grant_type ends up here.
    return json_({{"error", "unsupported_grant_type"}}, 400);
}

RespuestaDePrueba productos(const PeticionRecibida& p, EstadoDelPanel& estado) {
    if (!con_acceso_valido(p, estado)) return estado_(401);
    using namespace configuracion::compilacion;
    return json_(
        {{"productos", Json::array({
                           {{"clave", "crm"}, {"nombre", "CRM"}, {"url", https(host_crm, "/")}},
                           {{"clave", "facturacion"},
                            {"nombre", "Facturación"},
                            {"url", https(host_facturacion, "/")}},
                           {{"clave", "correo"},
                            {"nombre", "Correo"},
                            {"url", std::string(url_del_panel) + "/productos/correo"}},
                       })}});
}

// The ticket is recorded so that entrar can consume it once.
RespuestaDePrueba ticket(const PeticionRecibida& p, EstadoDelPanel& estado) {
    if (!con_acceso_valido(p, estado)) return estado_(401);
    std::lock_guard bloqueo(estado.mutex);
    const std::string nuevo = estado.nuevo("ticket");
    estado.tickets.push_back(nuevo);
    return json_({{"ticket", nuevo}});
}

// A valid ticket opens the product's own session: the product's "/sesion" sets its cookie and
// goes on to the address to come back to.
RespuestaDePrueba entrar(const PeticionRecibida& p, EstadoDelPanel& estado) {
    const std::string ticket_ = parametro(p.consulta, "ticket");
    const std::string volver = parametro(p.consulta, "volver");
    auto destino = url::analizar(volver);
    {
        std::lock_guard bloqueo(estado.mutex);
        // A volver that does not parse, or an unknown or used ticket, gives an HTML rejection page
        // instead of a redirect.
        if (!destino || !consumir(estado.tickets, ticket_))
            return html("Entrada rechazada", "<h1>Entrada rechazada</h1>");
    }
    std::string ruta = destino->ruta();
    if (destino->consulta_cruda()) ruta += "?" + *destino->consulta_cruda();
    return redirigir("https://" + destino->nombre_host() + "/sesion?" +
                     url::codificar_formulario({{"volver", ruta}}));
}

RespuestaDePrueba revocar_accesos(const PeticionRecibida&, EstadoDelPanel& estado) {
    std::lock_guard bloqueo(estado.mutex);
    // Only access tokens are cleared. Refresh tokens stay valid, so the program can still renew.
    estado.accesos.clear();
    return estado_(204);
}

RespuestaDePrueba desfasar_reloj(const PeticionRecibida& p, EstadoDelPanel& estado) {
    const std::string segundos = parametro(p.consulta, "segundos");
    std::int64_t desfase = 0;
    const auto [fin, error] =
        std::from_chars(segundos.data(), segundos.data() + segundos.size(), desfase);
    // The whole "segundos" value must parse as a signed integer. An empty value or "12s" gives
    // 400, while "-30" is accepted. The new offset replaces the old one rather than adding to it.
    if (error != std::errc() || fin != segundos.data() + segundos.size()) return estado_(400);
    std::lock_guard bloqueo(estado.mutex);
    estado.desfase = desfase;
    return estado_(204);
}

} // namespace panel
} // namespace quenlora::prueba::extremo

/*
 * Implements the OpenID Connect provider double by installing a handler on the panel double that
 * answers two routes. Requests with no fixed or queued panel answer reach it, and it returns
 * nothing for any other route, so those fall through to the panel's 404. The authorize step
 * decides whether the person authenticates again, updates the shared session time and stores a
 * numbered code. The token step removes that code and builds an unsigned ID token from the
 * configured claims. The session, flag, counters and codes live behind one mutex, since the panel
 * calls the handler from each connection's thread.
 */
#include "dobles/proveedor_oidc.hpp"

#include "base/url.hpp"
#include "dobles/token_de_prueba.hpp"

namespace quenlora::prueba {
namespace {

// Collapses the parsed pairs into a map; when a name repeats, the last value wins.
std::map<std::string, std::string> pares(const std::vector<url::Par>& lista) {
    std::map<std::string, std::string> m;
    for (const auto& p : lista)
        m[p.nombre] = p.valor;
    return m;
}

RespuestaDePrueba con_estado(int estado, std::string cuerpo = {}) {
    RespuestaDePrueba r;
    r.estado = estado;
    r.cuerpo = std::move(cuerpo);
    return r;
}

// Whole seconds since the epoch, the unit that "iat" and "auth_time" carry.
std::int64_t segundos(std::chrono::system_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

} // namespace

ProveedorOidc::ProveedorOidc(ServidorDePrueba& panel, Json afirmaciones, Reloj ahora)
    : afirmaciones_(std::move(afirmaciones)), ahora_(std::move(ahora)) {
    // The handler captures this object, so the provider must outlive every request the panel can
    // still route to it.
    panel.responder_con([this](const PeticionRecibida& p) { return atender(p); });
}

void ProveedorOidc::sesion_del_navegador(std::chrono::system_clock::time_point cuando) {
    std::lock_guard l(m_);
    sesion_ = cuando;
}

void ProveedorOidc::siempre_auth_time(bool siempre) {
    std::lock_guard l(m_);
    siempre_ = siempre;
}

int ProveedorOidc::autenticaciones() const {
    std::lock_guard l(m_);
    return autenticaciones_;
}

std::optional<RespuestaDePrueba> ProveedorOidc::atender(const PeticionRecibida& peticion) {
    if (peticion.metodo == "GET" && peticion.ruta == "/oidc/authorize") return autorizar(peticion);
    if (peticion.metodo == "POST" && peticion.ruta == "/api/oidc/token") return canjear(peticion);
    return std::nullopt;
}

RespuestaDePrueba ProveedorOidc::autorizar(const PeticionRecibida& peticion) {
    auto q = pares(url::analizar_formulario(peticion.consulta));
    if (!q.contains("redirect_uri") || !q.contains("state"))
        return con_estado(400, "faltan redirect_uri o state");
    // Read once, so the same instant decides expiry and, when the person authenticates, becomes
    // the new session time.
    const auto ahora = ahora_();
    std::optional<std::int64_t> max_age;
    if (auto it = q.find("max_age"); it != q.end()) {
        try {
            // std::stoll skips leading whitespace and ignores trailing text, so "30s" reads as 30;
            // only a value with no leading number, or one out of range, gets the 400.
            max_age = std::stoll(it->second);
        } catch (const std::exception&) {
            return con_estado(400, "max_age no es un número");
        }
    }
    std::lock_guard l(m_);
    const bool pide_login =
        q.contains("prompt") && q.at("prompt").find("login") != std::string::npos;
    // Example: session at 1000 s, now 1100 s, max_age 60 gives 100 > 60, so credentials are asked
    // again; with max_age 200 the session is reused. A max_age with no session at all also counts
    // as expired.
    const bool caducada =
        max_age && (*max_age == 0 || !sesion_ || segundos(ahora) - segundos(*sesion_) > *max_age);
    if (!sesion_ || pide_login || caducada) {
        // The person types their credentials now.
        ++autenticaciones_;
        sesion_ = ahora;
    }
    Codigo codigo{q.contains("nonce") ? q.at("nonce") : "", std::nullopt};
    // sesion_ is set by this point, by the branch above if not before; auth_time is when the
    // session began, not when this request came.
    if (max_age || siempre_) codigo.auth_time = segundos(*sesion_);
    // Codes run "codigo-1", "codigo-2" and so on, and the counter only grows, so a code is never
    // issued twice.
    const std::string clave = "codigo-" + std::to_string(++siguiente_);
    codigos_[clave] = codigo;

    RespuestaDePrueba r = con_estado(302);
    r.cabeceras = {
        {"Location", q.at("redirect_uri") + "?" +
                         url::codificar_formulario({{"code", clave}, {"state", q.at("state")}})}};
    return r;
}

RespuestaDePrueba ProveedorOidc::canjear(const PeticionRecibida& peticion) {
    auto f = pares(url::analizar_formulario(peticion.cuerpo));
    std::lock_guard l(m_);
    // operator[] inserts an empty value for a missing field, so a form without "code" looks up the
    // empty key, which no issued code has.
    auto it = codigos_.find(f["code"]);
    if (f["grant_type"] != "authorization_code" || it == codigos_.end())
        return con_estado(400, R"({"error":"invalid_grant"})");
    // A code is good for one exchange.
    const Codigo codigo = it->second;
    codigos_.erase(it);
    // A copy, so each token adds its own iat, nonce and auth_time without changing the configured
    // claims; a request without a nonce gets an empty one.
    Json afirmaciones = afirmaciones_;
    afirmaciones["iat"] = segundos(ahora_());
    afirmaciones["nonce"] = codigo.nonce;
    if (codigo.auth_time) afirmaciones["auth_time"] = *codigo.auth_time;
    RespuestaDePrueba r = con_estado(200);
    r.cabeceras = {{"Content-Type", "application/json"}};
    // The access and refresh tokens are built from the code, so a test can tell which exchange
    // produced them.
    r.cuerpo = json::compacto(Json{{"id_token", token_de_identidad_sin_firmar(afirmaciones)},
                                   {"access_token", "acceso-" + f["code"]},
                                   {"refresh_token", "refresco-" + f["code"]},
                                   {"expires_in", 3600}});
    return r;
}

} // namespace quenlora::prueba

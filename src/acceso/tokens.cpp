/*
 * Posts form pairs to the panel's token endpoint, reads the answer into `Tokens`, and reads and
 * checks the claims of the ID token that came with it. `pedir_tokens` sends the request and maps
 * the status to a kind of error; only a 2xx body goes on to `leer_tokens`, which parses strictly
 * and hands the value to `tokens_desde_json` to fill the fields. `leer_persona` decodes the ID
 * token's middle part through `decodificar_id_token`, which uses `reloj_desfasado` to tell a wrong
 * local clock from an expired token, and then keeps the email and name. Parse errors pass through
 * `sin_texto_leido` so that no token text reaches a message.
 */
#include "acceso/tokens.hpp"

#include <cmath>

#include "base/cripto.hpp"
#include "base/http.hpp"
#include "base/json_registro.hpp"
#include "base/utf8.hpp"
#include "contexto/panel.hpp"

namespace quenlora {
namespace {

// A string "aud" must equal the client identifier; an array needs at least one string element
// equal to it; any other type, or an empty array, names no one.
bool nombra_este_cliente(const Json& aud) {
    if (aud.is_string()) return aud.get<std::string>() == cliente_oidc;
    if (!aud.is_array()) return false;
    for (const auto& a : aud)
        if (a.is_string() && a.get<std::string>() == cliente_oidc) return true;
    return false;
}

// Seconds since the clock's epoch as a double, so that they can be compared directly with the
// numeric claims "exp" and "iat".
double segundos_de(std::chrono::system_clock::time_point t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

// True only for a key that is present with a numeric value; a string "exp", for example, counts as
// missing.
bool tiene_numero(const Json& afirmaciones, const char* clave) {
    auto it = afirmaciones.find(clave);
    return it != afirmaciones.end() && it->is_number();
}

} // namespace

std::string sin_texto_leido(std::string descripcion) {
    // Cuts at the first "; last read" and drops everything after it, the quoted text included; a
    // description without that marker comes back whole.
    if (auto p = descripcion.find("; last read"); p != std::string::npos) descripcion.resize(p);
    return descripcion;
}

std::expected<Tokens, std::string> tokens_desde_json(const Json& valor) {
    constexpr auto omitible = json::Presencia::omitible_en_objeto;
    static constexpr std::array<json::Campo, 4> campos = {
        {{"id_token"}, {"access_token"}, {"refresh_token", omitible}, {"expires_in", omitible}}};
    static constexpr auto miembros = std::make_tuple(&Tokens::id_token, &Tokens::access_token,
                                                     &Tokens::refresh_token, &Tokens::expires_in);
    return json::leer_segun_esquema<Tokens>(valor, "Tokens", campos, miembros);
}

std::expected<Tokens, std::string> leer_tokens(std::string_view cuerpo) {
    // A repeated key fails here, before any field is mapped.
    auto v = json::leer(cuerpo, json::Repetidas::rechazar);
    if (!v) return std::unexpected(sin_texto_leido(v.error()));
    return tokens_desde_json(*v);
}

std::expected<Tokens, ErrorApp> pedir_tokens(Aplicacion& app, const std::vector<url::Par>& pares) {
    auto cliente = app.cliente_http();
    if (!cliente) return std::unexpected(ErrorApp::interno(cliente.error()));

    PeticionHttp peticion;
    peticion.metodo = MetodoHttp::post;
    peticion.url = url_del_panel(app.sistema()) + "/api/oidc/token";
    peticion.cabeceras = {{"Content-Type", "application/x-www-form-urlencoded"}};
    peticion.cuerpo = url::codificar_formulario(pares);
    // The form carries a code, its verifier or a refresh token: it goes to the panel's
    // endpoint and nowhere else, so a redirect answer is a failed exchange.
    peticion.seguir_redirecciones = false;

    auto respuesta = cliente->enviar(peticion);
    if (!respuesta) return std::unexpected(ErrorApp::red(respuesta.error().texto));
    const std::uint16_t estado = respuesta->estado();
    // The panel refuses an expired or already used code or refresh token this way.
    if (estado == 400 || estado == 401) return std::unexpected(ErrorApp::unauthorized());
    if (estado >= 200 && estado <= 299) {
        auto cuerpo = respuesta->leer_todo();
        if (!cuerpo) return std::unexpected(ErrorApp::red(cuerpo.error().texto));
        auto tokens = leer_tokens(*cuerpo);
        if (!tokens)
            return std::unexpected(
                ErrorApp::red("error decoding response body: " + tokens.error()));
        return std::move(*tokens);
    }
    // Any other status, a 3xx included since redirects are not followed, becomes "panel" with the
    // body decoded lossily; a body that cannot be read gives an empty text.
    auto cuerpo = respuesta->leer_todo();
    return std::unexpected(
        ErrorApp::panel(estado, cuerpo ? utf8::decodificar_con_perdida(*cuerpo) : std::string()));
}

std::expected<Json, ErrorApp> decodificar_id_token(std::string_view id_token,
                                                   std::chrono::system_clock::time_point ahora) {
    // The payload is the text between the first and second dots, or to the end when there is no
    // second dot, so "h.p" and "h.p.s" both give "p"; the header and signature are never read.
    const auto primero = id_token.find('.');
    if (primero == std::string_view::npos)
        return std::unexpected(ErrorApp::interno("id_token sin cuerpo"));
    std::string_view cuerpo = id_token.substr(primero + 1);
    if (auto segundo = cuerpo.find('.'); segundo != std::string_view::npos)
        cuerpo = cuerpo.substr(0, segundo);

    auto bytes = cripto::desde_base64_url(cuerpo);
    if (!bytes) return std::unexpected(ErrorApp::interno("id_token: " + bytes.error()));
    auto afirmaciones = json::leer(*bytes, json::Repetidas::rechazar);
    if (!afirmaciones)
        return std::unexpected(ErrorApp::interno(sin_texto_leido(afirmaciones.error())));

    const Json& a = *afirmaciones;
    // Without a matching "aud" or a numeric "exp" the token is "unauthorized", never "reloj".
    if (!a.is_object() || !a.contains("aud") || !nombra_este_cliente(a["aud"]) ||
        !tiene_numero(a, "exp"))
        return std::unexpected(ErrorApp::unauthorized());
    // Expired means "exp" at or before now less 60 seconds: with now at 1000, an "exp" of 940 is
    // expired and one of 941 is not. An expired token is blamed on the clock unless "iat" is
    // numeric and within 60 seconds of now, so a missing "iat" also gives "reloj".
    if (a["exp"].get<double>() <= segundos_de(ahora - holgura_de_reloj)) {
        const bool en_hora = tiene_numero(a, "iat") && !reloj_desfasado(a, ahora);
        return std::unexpected(en_hora ? ErrorApp::unauthorized() : ErrorApp::reloj());
    }
    return std::move(*afirmaciones);
}

bool reloj_desfasado(const Json& afirmaciones, std::chrono::system_clock::time_point ahora) {
    if (!afirmaciones.is_object() || !tiene_numero(afirmaciones, "iat")) return false;
    // With "iat" at 1100 and now at 1000 the gap is 100, more than 60, so the clock is off; a gap
    // of exactly 60 is not.
    const double desfase = afirmaciones["iat"].get<double>() - segundos_de(ahora);
    return std::abs(desfase) > static_cast<double>(holgura_de_reloj.count());
}

Persona persona_de_afirmaciones(const Json& afirmaciones) {
    Persona p;
    // A missing or non-string email leaves the empty string; a missing name leaves none.
    if (auto e = afirmaciones.find("email"); e != afirmaciones.end() && e->is_string())
        p.email = e->get<std::string>();
    if (auto n = afirmaciones.find("name"); n != afirmaciones.end() && n->is_string())
        p.nombre = n->get<std::string>();
    return p;
}

std::expected<Persona, ErrorApp> leer_persona(std::string_view id_token,
                                              std::chrono::system_clock::time_point ahora) {
    auto afirmaciones = decodificar_id_token(id_token, ahora);
    if (!afirmaciones) return std::unexpected(afirmaciones.error());
    return persona_de_afirmaciones(*afirmaciones);
}

Json serializar_persona(const Persona& persona) {
    Json j = Json::object();
    j["email"] = persona.email;
    // Both keys are always written, "nombre" as null when there is no name.
    j["nombre"] = persona.nombre ? Json(*persona.nombre) : Json(nullptr);
    return j;
}

Json serializar_persona_opcional(const std::optional<Persona>& persona) {
    return persona ? serializar_persona(*persona) : Json(nullptr);
}

} // namespace quenlora

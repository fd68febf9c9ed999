#pragma once
// The exchanges with the web panel's token endpoint and what the program reads from their
// answers: the tokens, and the person named by the ID token.

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "acceso/sesion_estado.hpp"
#include "base/json.hpp"
#include "base/url.hpp"
#include "contexto/configuracion.hpp"
#include "nucleo/error.hpp"
#include "plataforma/aplicacion.hpp"

namespace quenlora {

// The program's OpenID Connect client identifier.
inline constexpr std::string_view cliente_oidc = configuracion::nombre_paquete;

// The answer of the token endpoint.
struct Tokens {
    std::string id_token;
    std::string access_token;
    // None: the stored refresh token stays.
    std::optional<std::string> refresh_token;
    // Seconds of validity of the access token; none: 600.
    std::optional<std::uint64_t> expires_in;
    bool operator==(const Tokens&) const = default;
};

// Reads a JSON object with those keys (others are skipped), or an array of exactly the four
// values in that order. Strict: a repeated key, a missing required key, a value of another
// type (a negative or fractional "expires_in" included) or text after the value is an error.
// The error never quotes the answer's text, which holds tokens.
std::expected<Tokens, std::string> leer_tokens(std::string_view cuerpo);
std::expected<Tokens, std::string> tokens_desde_json(const Json& valor);

// POSTs the pairs, form-encoded in the given order, to the panel's "/api/oidc/token".
// 400 and 401 are "unauthorized"; no answer, or a 2xx body that cannot be read or decoded, is
// "red"; another status is "panel" with the body's text; no client is "interno".
std::expected<Tokens, ErrorApp> pedir_tokens(Aplicacion& app, const std::vector<url::Par>& pares);

// How far a token's times may lie from this computer's clock: they are the panel's times, and
// no two clocks quite agree.
inline constexpr auto holgura_de_reloj = std::chrono::seconds(60);

// The claims of an ID token, read from its middle part and checked: "aud" must name this
// client and "exp" must lie after `ahora` less the allowance. The signature is not verified:
// the token comes straight from the token endpoint over TLS, and for the same reason it is
// fresh, so an "exp" already past says that the clocks disagree ("reloj"), unless its "iat"
// shows that this clock agrees with the panel's: the panel then gave an expired token
// ("unauthorized").
std::expected<Json, ErrorApp> decodificar_id_token(std::string_view id_token,
                                                   std::chrono::system_clock::time_point ahora);

// Whether the claims' "iat", the panel's time when it issued the token that has just come,
// lies more than the allowance away from `ahora`; false without a numeric "iat".
bool reloj_desfasado(const Json& afirmaciones, std::chrono::system_clock::time_point ahora);

// The person the claims name: "email" when a string (else empty), "name" when a string.
Persona persona_de_afirmaciones(const Json& afirmaciones);
std::expected<Persona, ErrorApp> leer_persona(std::string_view id_token,
                                              std::chrono::system_clock::time_point ahora);

// {"email", "nombre"} in this order; null for no person.
Json serializar_persona(const Persona& persona);
Json serializar_persona_opcional(const std::optional<Persona>& persona);

// The JSON reader's description of a fault without the text it had read last, which may be
// part of a token.
std::string sin_texto_leido(std::string descripcion);

} // namespace quenlora

#pragma once
// Sign-in through the system browser: OpenID Connect authorization code with PKCE (S256), a
// one-off listener on 127.0.0.1 as the redirect address, up to 300 seconds for the browser to
// come back, then the code exchange.

#include <chrono>
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "acceso/sesion_estado.hpp"
#include "acceso/tokens.hpp"
#include "acceso/vuelta.hpp"
#include "nucleo/error.hpp"
#include "plataforma/aplicacion.hpp"

namespace quenlora {

inline constexpr auto espera_del_navegador = std::chrono::seconds(300);
// For the whole head of each request to the listener, from its connection's acceptance.
inline constexpr auto espera_por_conexion = std::chrono::seconds(10);

// `n` secure random bytes in base64url without padding.
std::string aleatorio_base64url(std::size_t n);

// The S256 code challenge of a code verifier.
std::string desafio_pkce(std::string_view verificador);

// The panel's "/oidc/authorize" address with the sign-in's query pairs; "interno" "url del
// panel: ..." when the panel address does not parse. `reciente` asks the panel to
// authenticate the person again whatever session it holds ("prompt=login" with "max_age=0").
std::expected<std::string, ErrorApp>
url_de_autorizacion(std::string_view panel, std::string_view redireccion, std::string_view estado,
                    std::string_view nonce, std::string_view desafio, bool otra_cuenta,
                    bool reciente = false);

// Whether the claims prove an authentication between `inicio` and `ahora`, each widened by
// the clocks' allowance: an "auth_time" in seconds since the epoch. A missing or non-numeric
// one proves nothing, and neither does one in the future, which no past authentication has.
bool autenticacion_reciente(const Json& afirmaciones, std::chrono::system_clock::time_point inicio,
                            std::chrono::system_clock::time_point ahora);

// The body of `login_quenlora`: the signed-in person, or why not. While the lock on open
// guards a stored session (or cannot tell), the sign-in is its way out and must prove a fresh
// authentication: without one it answers "bloqueada" ("reloj" when the token's issue time
// shows that this computer's clock is off, which is then why), stores nothing and the lock
// stays. A secret store that cannot be read is answered before the browser opens.
std::expected<Persona, ErrorApp> entrar_por_navegador(Aplicacion& app, const TextosDeVuelta& textos,
                                                      Sesion& sesion, bool otra_cuenta);

// Ends every sign-in waiting for the browser now with "cancelado"; later ones are unaffected.
void cancelar_login(Sesion& sesion);

} // namespace quenlora

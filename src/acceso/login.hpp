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
// panel: ..." when the panel address does not parse.
std::expected<std::string, ErrorApp>
url_de_autorizacion(std::string_view panel, std::string_view redireccion, std::string_view estado,
                    std::string_view nonce, std::string_view desafio, bool otra_cuenta);

// The body of `login_quenlora`: the signed-in person, or why not.
std::expected<Persona, ErrorApp> entrar_por_navegador(Aplicacion& app, const TextosDeVuelta& textos,
                                                      Sesion& sesion, bool otra_cuenta);

// Ends every sign-in waiting for the browser now with "cancelado"; later ones are unaffected.
void cancelar_login(Sesion& sesion);

} // namespace quenlora

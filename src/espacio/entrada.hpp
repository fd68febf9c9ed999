#pragma once
// Where a product view starts: the panel's single-sign-on entry page with a one-time ticket,
// the mail product's own host, or the product's own address when no ticket can be had.

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "acceso/sesion_estado.hpp"
#include "base/http.hpp"
#include "base/url.hpp"
#include "espacio/productos_estado.hpp"
#include "nucleo/error.hpp"
#include "plataforma/aplicacion.hpp"
#include "plataforma/credenciales.hpp"

namespace quenlora {

// The whole ticket exchange is bounded by this; past it the product opens at its own address.
inline constexpr std::chrono::milliseconds limite_del_ticket{10'000};

// The ticket request for the panel at `panel` with an access token.
PeticionHttp peticion_de_ticket(std::string_view panel, std::string_view token);

// Where a product is entered, and, when the ticket could not be had for a reason other than
// the panel's refusal (no answer, time-out, another status, a bad body), why: `direccion` is
// then the product's own address. `renovada` says that a 401 made the session renew on the way.
struct EntradaDeProducto {
    std::string direccion;
    std::optional<ErrorApp> sin_ticket;
    bool renovada = false;
};

// Only an unusable product address, a refused access token, a 401 from the ticket endpoint
// that a renewal could not mend and an unusable panel address are errors. A 401 drops the
// access token in memory and renews the session once, then asks again with the new token.
// `desbloqueo`: whether a renewal on the way may bring the secret store's prompt, only for an
// entry the person asked for.
std::expected<EntradaDeProducto, ErrorApp>
entrada_de_producto(Aplicacion& app, Sesion& sesion, const Producto& producto,
                    Desbloqueo desbloqueo, std::chrono::milliseconds limite = limite_del_ticket);

// The address at which the product's view enters it: any failure of the ticket request that
// is not an error above answers the product's own address.
std::expected<std::string, ErrorApp>
url_de_entrada_producto(Aplicacion& app, Sesion& sesion, const Producto& producto,
                        Desbloqueo desbloqueo,
                        std::chrono::milliseconds limite = limite_del_ticket);

// Whether the ticket was not had because the panel refused it (a 4xx status other than 401,
// 408 Request Timeout and 429 Too Many Requests): asking again by itself would get the same.
// Any other status (5xx, 408, 429), no answer and a bad body say that the panel could not
// answer now.
bool ticket_rechazado(const ErrorApp& por_que);

// The mail product's root address, for the product "correo" whose address is the panel's
// "/productos/correo" page; none for every other product.
std::optional<std::string> url_directa_correo(const Producto& producto, const url::Url& direccion,
                                              const url::Url& panel);

// Where the entry page sends the person: the product's path and query when the product lives
// on the panel's origin (the fragment dropped), else the product's whole address.
std::string url_de_vuelta_al_panel(std::string_view producto, std::string_view panel);

// The panel's "/app/entrar" with `ticket` and then `volver`, form-encoded.
std::expected<std::string, ErrorApp>
url_de_entrada_con_ticket(std::string_view panel, std::string_view ticket, std::string_view volver);

} // namespace quenlora

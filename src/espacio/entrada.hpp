#pragma once
// Where a product view starts: the panel's single-sign-on entry page with a one-time ticket,
// the mail product's own host, or the product's own address when no ticket can be had.

#include <chrono>
#include <cstdint>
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

// Who asked for an entry: the person (a click, «Reintentar»), or work that runs by itself (a
// cover's retry, a re-entry), whose renewals the product's bound holds back.
enum class Iniciativa : std::uint8_t { persona, automatica };

// Where a product is entered, and, when the ticket could not be had for a reason other than
// the panel's refusal (no answer, time-out, another status, a bad body), why: `direccion` is
// then the product's own address. `renovada` says that a 401 made the session renew on the way;
// `retenida`, that the product's bound of renewals held back the renewal a 401 asked for.
struct EntradaDeProducto {
    std::string direccion;
    std::optional<ErrorApp> sin_ticket;
    bool renovada = false;
    bool retenida = false;
};

// Only an unusable product address, a refused access token, a 401 from the ticket endpoint
// that a renewal could not mend and an unusable panel address are errors. A 401 drops the
// access token in memory and renews the session once, then asks again with the new token. An
// entry that runs by itself renews only as the product's bound admits (`admitir_renovacion`);
// held back, its ticket is missing as from a panel that did not answer (status 401), and the
// token stays in memory, so that no other caller renews in its place. The person's entry asks
// the panel at once even while this computer's clock looks as wrong as at the last renewal;
// only the person's entry may bring the secret store's prompt on the way.
std::expected<EntradaDeProducto, ErrorApp>
entrada_de_producto(Aplicacion& app, Sesion& sesion, const Producto& producto,
                    std::chrono::milliseconds limite = limite_del_ticket,
                    Iniciativa quien = Iniciativa::persona);

// The address at which the product's view enters it: any failure of the ticket request that
// is not an error above answers the product's own address.
std::expected<std::string, ErrorApp>
url_de_entrada_producto(Aplicacion& app, Sesion& sesion, const Producto& producto,
                        std::chrono::milliseconds limite = limite_del_ticket,
                        Iniciativa quien = Iniciativa::persona);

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

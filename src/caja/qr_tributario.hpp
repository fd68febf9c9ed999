#pragma once
// The tax QR code of a receipt may only encode an address of the tax agency's QR validation
// service, so a till page cannot make the printer hand customers a link to anywhere else.

#include <expected>
#include <string>
#include <string_view>

namespace quenlora {

inline constexpr std::string_view qr_demasiado_largo = "El QR es demasiado largo";
inline constexpr std::string_view qr_no_es_url = "El QR tributario no es una URL válida";
inline constexpr std::string_view qr_fuera_de_la_aeat =
    "El QR solo puede apuntar a la sede electrónica de la AEAT";

// The QR's address in bytes, at most.
inline constexpr std::size_t maximo_bytes_qr = 2048;

// Passes an absolute https address whose origin and path are one of the two endpoints, with no
// user name or password; the query and the fragment are free.
std::expected<void, std::string> validar_qr_tributario(std::string_view url);

} // namespace quenlora

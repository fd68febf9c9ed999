// The unread-mail task's two readers of outside input: the mail product's session cookie, as
// the web view holds it, and the count endpoint's answer.
#include <cstdint>
#include <limits>

#include "espacio/correo.hpp"
#include "fuzz/objetivo.hpp"

QUENLORA_OBJETIVO_FUZZ {
    constexpr std::uint64_t limite = 9007199254740991; // 2^53 - 1
    const auto total = quenlora::leer_total_no_leidos(entrada);
    quenlora::fuzz::comprobar(!total || *total <= limite, "la cuenta pasa de 2^53 - 1");

    (void)quenlora::validar_cookie_correo(entrada, "ana@ejemplo.es", 1000);
    // No cookie can still be valid at the last instant the clock can give.
    const bool caducada = quenlora::validar_cookie_correo(
        entrada, "ana@ejemplo.es", std::numeric_limits<std::uint64_t>::max());
    quenlora::fuzz::comprobar(!caducada, "una cookie vence después del último instante");
}

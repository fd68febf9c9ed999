#pragma once
// The rectangle over which a product view is placed: its reader and the placement rule.

#include <cstdint>
#include <expected>
#include <string>

#include "base/json.hpp"
#include "espacio/productos_estado.hpp"
#include "nucleo/argumentos.hpp"
#include "nucleo/error.hpp"
#include "plataforma/vista_web.hpp"

namespace quenlora {

// An object with the four numbers `x`, `y`, `ancho`, `alto` (other keys skipped) or an array
// of exactly four numbers in that order.
std::expected<Zona, std::string> zona_desde_json(const Json& valor);

// The argument `zona` of a command row.
inline constexpr argumentos::Registro<Zona> leer_zona{"zona", "Zona", zona_desde_json};

// Whole physical pixels: each value rounded half away from zero; the position within the
// 32-bit signed range (NaN 0), the size at least 1 (NaN 1) and within 32 bits unsigned.
struct Colocacion {
    std::int32_t x = 0, y = 0;
    std::uint32_t ancho = 1, alto = 1;
    bool operator==(const Colocacion&) const = default;
};
Colocacion colocacion_de_zona(const Zona& zona);

// Places an existing view: position first, then size; a failed position leaves the size.
std::expected<void, ErrorApp> aplicar_zona(VistaWeb& vista, const Zona& zona);

} // namespace quenlora

#pragma once
// The material behind the window: the page asks whether the system offers it and switches it
// on or off with its theme.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "plataforma/sistema.hpp"
#include "plataforma/ventana.hpp"

namespace quenlora {

inline constexpr Color tinte_oscuro{18, 18, 20, 100};
inline constexpr Color tinte_claro{240, 240, 245, 100};
// The first system build that offers Mica.
inline constexpr std::uint32_t compilacion_con_mica = 22000;

// "mica" when the system's build offers it, else "none" (also when the build is unknown).
std::string_view window_backdrop_kind(const Sistema& sistema);

// On: Mica in its dark or light form, else the tinted acrylic; fails with the acrylic's text
// when neither could be applied. Off: both are cleared and nothing fails.
std::expected<void, std::string> window_set_backdrop(Ventana& ventana, bool enabled, bool dark);

} // namespace quenlora

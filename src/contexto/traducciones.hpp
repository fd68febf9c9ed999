#pragma once
// The translation tables of the tray, the unread-mail notification and the embedded interface:
// Spanish (complete), English (complete) and Catalan (a few texts), one key tree. The same
// files are imported by the interface, so both sides always carry the same texts.

#include <array>
#include <string_view>

namespace quenlora::traducciones {

inline constexpr std::array<std::string_view, 3> idiomas = {"es", "en", "ca"};

// The JSON text of the table for "es", "en" or "ca", byte for byte as kept in the source;
// the Spanish table for any other name.
std::string_view tabla(std::string_view idioma);

} // namespace quenlora::traducciones

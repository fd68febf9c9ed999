#pragma once
// The application's identity, fixed when the program is built.

#include <string_view>

namespace quenlora::configuracion {

inline constexpr std::string_view nombre_producto = "Quenlora";
inline constexpr std::string_view version = "47.0.0";
// Names the program's folders, the single-instance socket and the credential-store service.
inline constexpr std::string_view identificador = "com.quenlora.website";

} // namespace quenlora::configuracion

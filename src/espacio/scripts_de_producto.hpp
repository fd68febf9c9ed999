#pragma once
// The start scripts of product views, run in the main frame of every document before the
// page's own scripts: the till bridge first, then the update script.

#include <string>
#include <string_view>

namespace quenlora {

inline constexpr std::string_view ruta_de_caja = "/tpv";
// Run in a view that is shown again.
inline constexpr std::string_view script_al_mostrar = "window.__qrlArmazon&&window.__qrlArmazon();";

// The characters A-Z, a-z, 0-9, "." and "-" of `version`, in order, at most the first 24.
std::string version_reducida(std::string_view version);

// The till bridge for the invoicing origin `origen` ("https://" and a host, nothing after):
// the shell's command-call function on that origin's till page only.
std::string script_puente_caja(std::string_view origen);
// The same for the invoicing origin the program was built with.
std::string script_puente_caja();

// The update script, marked with the reduced `version`.
std::string crear_script_armazon(std::string_view version);

} // namespace quenlora

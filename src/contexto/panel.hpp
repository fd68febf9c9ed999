#pragma once
// The web panel's base address: the suite's sign-in provider and the host of the product API.

#include <optional>
#include <string>
#include <string_view>

#include "base/carpetas.hpp"
#include "plataforma/sistema.hpp"

namespace quenlora {

// The panel address the program was built with (an https origin without a final "/").
std::string_view direccion_integrada_del_panel();

// The value of QUENLORA_PANEL_URL when it is longer than "https://" and starts with it
// (case-sensitive) and, with every "/" at the end removed, is still an https address with a
// host and neither credentials, query nor fragment; otherwise the built-in address.
std::string elegir_url_del_panel(std::optional<std::string_view> valor,
                                 std::string_view direccion_integrada);

// The base URL from the environment (a variable that is not valid UTF-8 counts as absent) and
// the built-in address. Computed anew at each call.
std::string url_del_panel(const Entorno& entorno);
std::string url_del_panel();
// The same, from the system facts of the running application.
std::string url_del_panel(const Sistema& sistema);

} // namespace quenlora

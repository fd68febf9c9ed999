#pragma once
// The web panel's base address: the suite's sign-in provider and the host of its API.

#include <string>

#include "plataforma/sistema.hpp"

namespace quenlora {

// QUENLORA_PANEL_URL when it is longer than 8 bytes and starts with "https://", otherwise the
// built-in panel origin; without any "/" at the end. Computed anew at each call.
std::string url_del_panel(const Sistema& sistema);

} // namespace quenlora

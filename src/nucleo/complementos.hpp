#pragma once
// The shell's own plugin commands, rows of the command table under the keys the grants name
// ("plugin:<plugin>|<command>"): the application's name and version, the events a page listens
// to, the window's theme, hiding the calling window, the calling web view's zoom, the opener,
// facts of the system, a restart, and the updater's check, download and install.

#include <string_view>
#include <vector>

#include "nucleo/filas.hpp"

namespace quenlora {

// The 20 rows, one for each plugin command the grants name.
std::vector<Fila> filas_de_complementos();

} // namespace quenlora

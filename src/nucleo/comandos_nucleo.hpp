#pragma once
// The command rows whose bodies live in the application core: settings, log and backdrop.

#include <vector>

#include "nucleo/filas.hpp"

namespace quenlora {

std::vector<Fila> filas_del_nucleo();

} // namespace quenlora

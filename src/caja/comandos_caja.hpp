#pragma once
// The command rows of the till and receipt printing.

#include <vector>

#include "nucleo/filas.hpp"

namespace quenlora {

std::vector<Fila> filas_de_caja();

} // namespace quenlora

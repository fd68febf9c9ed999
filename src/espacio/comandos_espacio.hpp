#pragma once
// The command rows of the product workspace.

#include <vector>

#include "nucleo/filas.hpp"

namespace quenlora {

std::vector<Fila> filas_del_espacio();

} // namespace quenlora

#pragma once
// The command rows of sign-in and access.

#include <vector>

#include "nucleo/filas.hpp"

namespace quenlora {

std::vector<Fila> filas_de_acceso();

} // namespace quenlora

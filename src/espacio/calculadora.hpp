#pragma once
// The calculator's own small window: created on the first call, brought forward afterwards;
// closing it only hides it, so that its page keeps its state.

#include <expected>
#include <string>

#include "nucleo/error.hpp"
#include "plataforma/aplicacion.hpp"
#include "plataforma/ventana.hpp"

namespace quenlora {

// The window as it is created; `titulo` is its title.
DescripcionVentana descripcion_calculadora(std::string titulo);

// Shows the calculator window (unminimised and focused), creating it with `titulo` when it
// does not exist; the title of an existing window is left as it is.
std::expected<void, ErrorApp> mostrar_calculadora(Aplicacion& app, const std::string& titulo);

} // namespace quenlora

#pragma once
// The command dispatcher: the one entry through which page scripts reach native code.

#include <string_view>
#include <vector>

#include "nucleo/filas.hpp"
#include "plataforma/llamada.hpp"

namespace quenlora {

// The 47 commands, sorted by name.
const std::vector<Fila>& tabla_de_comandos();

// The row of a name, compared whole, byte for byte; null when none matches.
const Fila* buscar_comando(std::string_view nombre);

// For a known name, answers the call exactly once (before returning for a synchronous command,
// later from a task for an asynchronous one) and answers true; the call has then been taken.
// For any other name answers false and leaves the call untouched for the shell to reject.
bool despachar_comando(Llamada& llamada);

} // namespace quenlora

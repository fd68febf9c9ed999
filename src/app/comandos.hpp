#pragma once
// The program's whole command table: the rows of the core and of each subsystem.

#include "nucleo/comandos.hpp"

namespace quenlora {

// The 47 commands, sorted by name.
const TablaDeComandos& tabla_de_comandos();

// Dispatches a call through the whole table (see `TablaDeComandos::despachar`).
bool despachar_comando(Llamada& llamada);

} // namespace quenlora

#pragma once
// The program's whole command table: the rows of the core and of each subsystem, and beside
// them the shell's plugin commands.

#include "nucleo/comandos.hpp"

namespace quenlora {

// The program's own 47 commands, sorted by name (the interface's command types come from
// these).
const TablaDeComandos& tabla_de_comandos();

// The own commands and the shell's plugin commands: where a page's call that passed the grants
// goes (see `TablaDeComandos::despachar`).
const TablaDeComandos& tabla_con_complementos();
bool despachar_comando(Llamada& llamada);

} // namespace quenlora

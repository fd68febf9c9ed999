#pragma once
// Bringing the main window forward.

#include "plataforma/aplicacion.hpp"

namespace quenlora {

// Unminimises, shows and focuses the window "main", each step tried whatever the one before
// did; nothing when there is no such window.
void mostrar_ventana_principal(Aplicacion& app);

} // namespace quenlora

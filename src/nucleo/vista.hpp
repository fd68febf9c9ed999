#pragma once
// Helpers on the main window and the views: bringing the main window forward, and cleaning
// up after a sign-out.

#include "espacio/productos_estado.hpp"
#include "plataforma/aplicacion.hpp"

namespace quenlora {

// Unminimises, shows and focuses the window "main", each step tried whatever the one before
// did; nothing when there is no such window.
void mostrar_ventana_principal(Aplicacion& app);

// After the session was emptied: closes every product view, deletes "ultimo-producto" and
// clears the browsing data that all web views share. Every failure is ignored.
void limpiar_tras_cerrar_sesion(Aplicacion& app, Productos& productos);

} // namespace quenlora

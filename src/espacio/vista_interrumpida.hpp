#pragma once
// A product view whose page could not show: its web process ended (it crashed or was killed),
// its certificate was refused, its address could not be reached, or its re-entry got no ticket
// from the panel. The view is hidden, so the interface's cover of the product shows in its
// place, and the main window is told why; after a process end the view reloads by itself, a few
// times at most within a while, never in a loop. After the others the view is entered afresh,
// with a new ticket, the next time the product is opened: its own ticket may be spent.

#include <string>
#include <string_view>

#include "nucleo/error.hpp"
#include "plataforma/aplicacion.hpp"
#include "plataforma/vista_web.hpp"

namespace quenlora {

// Told to the main window, with {"clave", "motivo", "recarga"}: the motivo is "proceso",
// "certificado", "conexion", "entrada" (the re-entry got no ticket for want of the panel or of
// a usable token) or "rechazo" (the panel refused the re-entry's ticket); `recarga` says whether
// the view is being reloaded by itself. The last two add "tipo", the error kind of the failure
// ("reloj" for this computer's wrong clock).
inline constexpr std::string_view evento_producto_interrumpido = "producto-interrumpido";

void al_interrumpirse_producto(Aplicacion& app, const std::string& clave, FalloDeVista fallo);
// The re-entry of the product's view got no ticket, for `por_que`.
void al_fallar_la_entrada(Aplicacion& app, const std::string& clave, const ErrorApp& por_que);

} // namespace quenlora

#pragma once
// The commands of the lock on open: passing it, switching it, and telling its state.

#include <expected>
#include <string_view>

#include "acceso/sesion_estado.hpp"
#include "base/json.hpp"
#include "nucleo/error.hpp"
#include "plataforma/aplicacion.hpp"

namespace quenlora {

// With the lock switched on (or its switch unreadable), verifies the person: refused answers
// "bloqueada", a prompt that cannot be shown "sin_verificacion", and the lock stays shut. Then
// counts this run as unlocked and renews the session: the renewed person, or null. A switch
// that is off asks nothing.
std::expected<Json, ErrorApp> desbloquear(Aplicacion& app, const Ventana* ventana, Sesion& sesion,
                                          std::string_view mensaje);

// Verifies the person, then switches the lock on ("1" stored) or off (entry deleted); answers
// `activar`.
std::expected<Json, ErrorApp> fijar_bloqueo(Aplicacion& app, const Ventana* ventana, bool activar,
                                            std::string_view mensaje);

// {"disponible", "activo"}, in this order.
Json bloqueo_estado(Aplicacion& app);

} // namespace quenlora

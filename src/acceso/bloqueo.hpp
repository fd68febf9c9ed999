#pragma once
// The commands of the lock on open: passing it, switching it, and telling its state.

#include <chrono>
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

// For this long after a sign-in proved a fresh authentication at the panel, that proof also
// switches the lock off when no verification can be shown: the lock's way out through the
// browser must not leave a lock that can never be switched off.
inline constexpr auto vigencia_de_la_autenticacion_nueva = std::chrono::minutes(10);

// Verifies the person, then switches the lock on ("1" stored) or off (entry deleted); answers
// `activar`.
std::expected<Json, ErrorApp> fijar_bloqueo(Aplicacion& app, const Ventana* ventana, Sesion& sesion,
                                            bool activar, std::string_view mensaje);

// {"disponible", "activo"}, in this order.
Json bloqueo_estado(Aplicacion& app);

} // namespace quenlora

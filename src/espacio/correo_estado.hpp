#pragma once
// The unread-mail state, the signal that wakes the mail task, publishing a new state to the
// main window and the command that reads it.

#include <cstdint>
#include <optional>
#include <string>

#include "base/json.hpp"
#include "base/protegido.hpp"
#include "base/senales.hpp"
#include "plataforma/aplicacion.hpp"

namespace quenlora {

// Both absent while the count is unknown, or both present.
struct EstadoCorreo {
    std::optional<std::string> correo;
    std::optional<std::uint64_t> total;
    bool operator==(const EstadoCorreo&) const = default;
};

// Managed state, registered by the set-up step before the mail task starts.
struct Monitor {
    // One pending wake-up at most: the task, woken while busy, goes round once at once.
    Despertador aviso;
    // Held while a new state is compared, stored and announced, so announcements keep the
    // order of the states.
    Protegido<EstadoCorreo> estado;
};

// {"correo": text or null, "total": number or null}, in this order.
Json serializar_estado_correo(const EstadoCorreo& estado);

// Wakes the mail task; nothing when no Monitor is registered yet.
void despertar_monitor_correo(Aplicacion& app);

// Stores the state and, only when it differs from the stored one, sends it to the main
// window as "correo-no-leidos" (a failure to send is ignored).
void guardar_estado_correo(Aplicacion& app, Monitor& monitor, const EstadoCorreo& estado);

// Command body: the current state, both members null while unknown or before the Monitor
// exists. Never fails.
Json correo_no_leidos(Aplicacion& app);

} // namespace quenlora

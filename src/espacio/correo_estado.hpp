#pragma once
// The unread-mail state and the signal that wakes the mail task.

#include <cstdint>
#include <optional>
#include <string>

#include "base/protegido.hpp"
#include "base/senales.hpp"

namespace quenlora {

// Both absent while the count is unknown, or both present.
struct EstadoCorreo {
    std::optional<std::string> correo;
    std::optional<std::uint64_t> total;
    bool operator==(const EstadoCorreo&) const = default;
};

// Managed state, registered by the set-up step before the mail task starts.
struct Monitor {
    Despertador aviso;
    Protegido<EstadoCorreo> estado;
};

} // namespace quenlora

#pragma once
// The deep link waiting for the interface.

#include <optional>
#include <string>

#include "base/protegido.hpp"

namespace quenlora {

// A request to open a product, optionally at a page inside it.
struct EnlaceAbrir {
    std::string clave;
    std::optional<std::string> ruta;
    bool operator==(const EnlaceAbrir&) const = default;
};

// Managed state, registered third at start-up, empty. At most one link is pending; a new one
// replaces the old.
struct Pendiente {
    Protegido<std::optional<EnlaceAbrir>> enlace;
};

} // namespace quenlora

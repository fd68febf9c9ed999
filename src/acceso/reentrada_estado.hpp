#pragma once
// The session notice for the sign-in screen and the page fragments kept across a re-entry.

#include <map>
#include <optional>
#include <string>

#include "base/protegido.hpp"
#include "base/reloj.hpp"

namespace quenlora {

struct Aviso {
    std::string motivo; // "caducada" or "reentrada"
    std::string nombre; // the product's name; empty when unknown
    bool operator==(const Aviso&) const = default;
};

// Managed state, registered fourth at start-up, empty.
struct AvisoDeSesion {
    Protegido<std::optional<Aviso>> aviso;
};

struct HashGuardado {
    std::string origen; // scheme "://" host, and ":" port when not the default
    std::string ruta;   // path, and "?" query when there is a query
    std::string hash;   // "#" and the fragment
    RelojMonotono::Instante cuando{};
};

// Managed state, registered fifth at start-up, empty: one entry per product key.
struct HashPendiente {
    Protegido<std::map<std::string, HashGuardado>> entradas;
};

} // namespace quenlora

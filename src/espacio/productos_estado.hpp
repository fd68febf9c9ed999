#pragma once
// What the program knows about the product web views and the person's products.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/protegido.hpp"

namespace quenlora {

// A product view's rectangle in physical pixels of the main window's client area.
struct Zona {
    double x = 0, y = 0, ancho = 0, alto = 0;
    bool operator==(const Zona&) const = default;
};

struct Producto {
    std::string clave;
    std::string nombre;
    std::string url;
    std::optional<std::string> icono;
    std::optional<std::string> servicio;
    bool operator==(const Producto&) const = default;
};

// The views' state. Product keys, never web-view labels.
struct EstadoDeVistas {
    std::optional<Zona> zona;
    std::vector<std::string> abiertos; // oldest first; the last one shown most recently
    std::optional<std::string> activo;
    std::set<std::string> hosts; // where product views may navigate and download from
    std::set<std::string> creando;
    std::set<std::string> cargados;
    std::uint64_t secuencia = 0; // highest request number accepted; never decreases
    bool oculto = false;
};

// Managed state, registered second at start-up, empty. Three parts, each behind its own lock;
// no holder takes two of them at once.
struct Productos {
    Protegido<EstadoDeVistas> vistas;
    // Held by tasks; replaced whole after each fetch.
    Protegido<std::vector<Producto>> lista;
    // 0 means never set, read as 1.0.
    Protegido<double> zoom{0.0};
};

} // namespace quenlora

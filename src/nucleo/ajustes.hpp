#pragma once
// The person's preferences (Ajustes) and their file "ajustes.json".

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/carpetas.hpp"
#include "base/json.hpp"
#include "nucleo/error.hpp"

namespace quenlora {

struct ElementoPortapapeles {
    std::string id;
    std::string texto;
    std::optional<std::string> etiqueta;
    bool fijado = false;

    bool operator==(const ElementoPortapapeles&) const = default;
};

struct Ajustes {
    std::string tema = "sistema";
    double zoomUi = 1.0;
    std::optional<double> zoomProductos;
    std::vector<std::string> recientes;
    std::vector<ElementoPortapapeles> portapapeles;
    bool cerrarEnBandeja = true;

    bool operator==(const Ajustes&) const = default;
};

// Reads a record from a JSON value: an object (unknown keys skipped) or an array giving the
// fields in order; a missing field takes its default, a field of the wrong type is an error.
// Repeated keys are refused by the JSON reader before the value gets here.
std::expected<Ajustes, std::string> ajustes_desde_json(const Json& valor);
std::expected<ElementoPortapapeles, std::string> elemento_desde_json(const Json& valor);

// The record with its keys in their fixed order.
Json ajustes_a_json(const Ajustes& ajustes);

// Brings every field inside its limits; never fails.
Ajustes normalizar_ajustes(Ajustes ajustes);

// The file's exact text: pretty-printed, two-blank indent, no line break at the end.
std::string texto_archivo_ajustes(const Ajustes& ajustes);

std::expected<std::filesystem::path, ErrorApp> ruta_ajustes(const Carpetas& carpetas);

// The current settings, normalised. A missing or damaged file reads as the defaults.
Ajustes leer_ajustes(const Carpetas& carpetas);

// Command bodies. Both answer the normalised record as compact JSON.
Json ajustes_leer(const Carpetas& carpetas);
std::expected<Json, ErrorApp> ajustes_guardar(const Carpetas& carpetas, const Ajustes& ajustes);

} // namespace quenlora

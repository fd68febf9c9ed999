/*
 * Reads a zone from JSON through the schema-driven reader and turns it into whole-pixel values the
 * web view accepts. It then applies the position and the size to the view, in that order.
 */
#include "espacio/zona.hpp"

#include <array>
#include <cmath>
#include <limits>

#include "base/json_registro.hpp"

namespace quenlora {
namespace {

// Rounds and clamps a double into T: NaN gives `si_nan`, a result at or below `minimo` gives
// `minimo`, and one at or above T's maximum gives that maximum. For example, with uint32 and
// minimo 1, a width of 0.4 rounds to 0 and becomes 1.
template <class T> T redondear_en_rango(double v, double minimo, T si_nan) {
    if (std::isnan(v)) return si_nan;
    const double r = std::round(v);
    constexpr double tope = static_cast<double>(std::numeric_limits<T>::max());
    if (r <= minimo) return static_cast<T>(minimo);
    if (r >= tope) return std::numeric_limits<T>::max();
    return static_cast<T>(r);
}

} // namespace

std::expected<Zona, std::string> zona_desde_json(const Json& valor) {
    static constexpr std::array<json::Campo, 4> campos = {{{"x"}, {"y"}, {"ancho"}, {"alto"}}};
    static constexpr auto miembros = std::make_tuple(&Zona::x, &Zona::y, &Zona::ancho, &Zona::alto);
    return json::leer_segun_esquema<Zona>(valor, "Zona", campos, miembros);
}

Colocacion colocacion_de_zona(const Zona& zona) {
    // The int32 minimum as a double, used as the lower bound for both coordinates.
    constexpr double minimo_int = static_cast<double>(std::numeric_limits<std::int32_t>::min());
    return {
        redondear_en_rango<std::int32_t>(zona.x, minimo_int, 0),
        redondear_en_rango<std::int32_t>(zona.y, minimo_int, 0),
        redondear_en_rango<std::uint32_t>(zona.ancho, 1, 1),
        redondear_en_rango<std::uint32_t>(zona.alto, 1, 1),
    };
}

std::expected<void, ErrorApp> aplicar_zona(VistaWeb& vista, const Zona& zona) {
    const Colocacion c = colocacion_de_zona(zona);
    if (auto hecho = vista.fijar_posicion(c.x, c.y); !hecho)
        return std::unexpected(ErrorApp::interno(hecho.error()));
    if (auto hecho = vista.fijar_tamano(c.ancho, c.alto); !hecho)
        return std::unexpected(ErrorApp::interno(hecho.error()));
    return {};
}

} // namespace quenlora

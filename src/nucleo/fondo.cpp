/*
 * Chooses the window backdrop from the system build and applies it, trying Mica before falling
 * back to tinted acrylic.
 */
#include "nucleo/fondo.hpp"

namespace quenlora {

std::string_view window_backdrop_kind(const Sistema& sistema) {
    auto compilacion = sistema.numero_de_compilacion();
    return compilacion && *compilacion >= compilacion_con_mica ? "mica" : "none";
}

std::expected<void, std::string> window_set_backdrop(Ventana& ventana, bool enabled, bool dark) {
    if (!enabled) {
        (void)ventana.quitar_acrilico();
        (void)ventana.quitar_mica();
        return {};
    }
    (void)ventana.quitar_acrilico();
    // Acrylic was already cleared, so a Mica that applies never sits over an old acrylic.
    if (ventana.aplicar_mica(dark)) return {};
    return ventana.aplicar_acrilico(dark ? tinte_oscuro : tinte_claro);
}

} // namespace quenlora

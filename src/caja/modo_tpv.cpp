/*
 * Reports and changes register (TPV) mode, which is stored in the till settings and is in force as
 * modo_tpv_efectivo decides from those settings and the process arguments. modo_tpv_fijar serves
 * the interface's own settings and salir_modo_tpv serves the till page. Both ask for a
 * verification before leaving a mode in force, and both write the flag through
 * cambiar_ajustes_caja under the till lock.
 */
#include "caja/modo_tpv.hpp"

#include "acceso/biometria.hpp"
#include "caja/ajustes_caja.hpp"
#include "caja/ordenes_caja.hpp"

namespace quenlora {
namespace {

std::unexpected<ErrorApp> interno(std::string texto) {
    return std::unexpected(ErrorApp::interno(std::move(texto)));
}

} // namespace

Json modo_tpv_estado(Aplicacion& app, bool con_disponibilidad) {
    const auto ajustes = leer_ajustes_caja(app.carpetas());
    Json estado = Json::object();
    // Settings that cannot be read report the mode as off rather than failing.
    estado["activo"] =
        ajustes && modo_tpv_efectivo(*ajustes, app.sistema().argumentos_del_proceso());
    estado["disponible"] = con_disponibilidad && verificacion_disponible(app);
    return estado;
}

std::expected<void, ErrorApp> modo_tpv_fijar(Aplicacion& app, const Ventana* ventana,
                                             CerrojoCaja& cerrojo, bool activar) {
    // Switching on asks for no prompt, only for a device that could later verify the way out.
    if (activar && !verificacion_disponible(app))
        return std::unexpected(ErrorApp::sin_verificacion());
    const auto ajustes = leer_ajustes_caja(app.carpetas());
    if (!ajustes) return interno(ajustes.error());
    // Only switching off a mode that is in force prompts; turning off a flag already off, or
    // overridden by the process arguments, asks for nothing.
    if (!activar && modo_tpv_efectivo(*ajustes, app.sistema().argumentos_del_proceso()))
        if (auto v = exigir_verificacion(app, ventana, mensaje_salida_modo_tpv); !v) return v;
    auto hecho = cambiar_ajustes_caja(app.carpetas(), cerrojo,
                                      [&](AjustesCaja& a) { a.modo_tpv = activar; });
    if (!hecho) return interno(std::move(hecho.error()));
    return {};
}

std::expected<void, ErrorApp> salir_modo_tpv(Aplicacion& app, VistaWeb& vista,
                                             const DocumentoEmisor& emisor, CerrojoCaja& cerrojo,
                                             bool desactivar) {
    if (auto guardia = comprobar_origen_caja(vista, emisor); !guardia)
        return interno(std::move(guardia.error()));
    // The verification comes before anything is read or written: a cancelled prompt leaves
    // everything as it was.
    auto ventana = vista.ventana();
    if (auto v =
            exigir_verificacion(app, ventana ? ventana->get() : nullptr, mensaje_salida_modo_tpv);
        !v)
        return v;
    // Without desactivar, the stored flag stays as it is and only the window leaves full screen;
    // the event's payload tells the web views which of the two happened.
    if (desactivar) {
        auto hecho = cambiar_ajustes_caja(app.carpetas(), cerrojo,
                                          [](AjustesCaja& a) { a.modo_tpv = false; });
        if (!hecho) return interno(std::move(hecho.error()));
    }
    // Full screen is left only after the flag is written, so a failed write leaves the window as
    // it was.
    if (auto r = pantalla_completa(vista, false); !r) return interno(std::move(r.error()));
    if (auto r = app.emitir(evento_salida_modo_tpv, Json(desactivar)); !r)
        return interno(std::move(r.error()));
    return {};
}

} // namespace quenlora

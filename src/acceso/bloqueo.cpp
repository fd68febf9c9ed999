#include "acceso/bloqueo.hpp"

#include "acceso/biometria.hpp"
#include "acceso/llavero.hpp"
#include "acceso/sesion.hpp"

namespace quenlora {

std::expected<Json, ErrorApp> desbloquear(Aplicacion& app, const Ventana* ventana, Sesion& sesion,
                                          std::string_view mensaje) {
    const auto resultado = verificar_identidad(app, ventana, mensaje);
    if (resultado == ResultadoVerificacion::Rechazada)
        return std::unexpected(ErrorApp::bloqueada());
    // "Not available" stands for a device without a verifier, which the gate never locks. A
    // prompt that failed on a device that has one, or whose check fails too, must not open
    // the lock: only a check that says for certain that there is no verifier does.
    if (resultado == ResultadoVerificacion::NoDisponible &&
        comprobar_verificacion(app) != Disponibilidad::Ausente)
        return std::unexpected(ErrorApp::bloqueada());
    sesion.desbloqueada.store(true);
    auto renovada = renovar_sesion(app, sesion);
    if (!renovada) return std::unexpected(renovada.error());
    return serializar_persona_opcional(*renovada);
}

std::expected<Json, ErrorApp> fijar_bloqueo(Aplicacion& app, const Ventana* ventana, bool activar,
                                            std::string_view mensaje) {
    if (auto verificada = exigir_verificacion(app, ventana, mensaje); !verificada)
        return std::unexpected(verificada.error());
    auto hecho = activar ? guardar_credencial(app.credenciales(), entrada_bloqueo, "1")
                         : borrar_credencial(app.credenciales(), entrada_bloqueo);
    if (!hecho) return std::unexpected(hecho.error());
    return Json(activar);
}

Json bloqueo_estado(Aplicacion& app) {
    Json estado = Json::object();
    estado["disponible"] = verificacion_disponible(app);
    estado["activo"] = bloqueo_al_abrir_activo(app.credenciales());
    return estado;
}

} // namespace quenlora

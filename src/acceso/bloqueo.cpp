/*
 * Carries out the lock commands using the session, the verification helpers and the credential
 * store. desbloquear verifies the person unless the switch is known to be off, then marks the
 * session unlocked and renews it. fijar_bloqueo verifies the person before it writes or deletes
 * the switch entry, and it has one way out for switching off when no verifier exists.
 * bloqueo_estado reports availability and the switch without prompting anyone.
 */
#include "acceso/bloqueo.hpp"

#include "acceso/biometria.hpp"
#include "acceso/llavero.hpp"
#include "acceso/sesion.hpp"

namespace quenlora {

std::expected<Json, ErrorApp> desbloquear(Aplicacion& app, const Ventana* ventana, Sesion& sesion,
                                          std::string_view mensaje) {
    // The switch was set after a verification, so once it is on (or cannot be read) a
    // verification that cannot run now means "cannot check", never "nothing to check".
    if (leer_interruptor_de_bloqueo(app.credenciales(), Desbloqueo::preguntando) !=
        std::optional<bool>(false)) {
        // A refused prompt leaves the application locked; one that cannot be shown says so.
        if (auto v = exigir_verificacion(app, ventana, mensaje); !v)
            return std::unexpected(v.error().tipo == TipoError::cancelado ? ErrorApp::bloqueada()
                                                                          : v.error());
    }
    // From here on the session counts as unlocked, whatever the renewal below answers.
    sesion.desbloqueada.store(true);
    auto renovada = renovar_sesion(app, sesion, Desbloqueo::preguntando);
    if (!renovada) return std::unexpected(renovada.error());
    // Either the renewed person or null, as serializar_persona_opcional renders it.
    return serializar_persona_opcional(*renovada);
}

namespace {

bool autenticada_hace_poco(Aplicacion& app, const Sesion& sesion) {
    const auto cuando = sesion.autenticada_de_nuevo.load();
    // Sesion::nunca means no fresh authentication was recorded, so the ten-minute window cannot
    // apply.
    if (cuando == Sesion::nunca) return false;
    const auto ahora = app.tiempo_de_ejecucion().reloj().ahora().time_since_epoch();
    // `cuando` is a tick count measured from the runtime clock's epoch. For example, authenticated
    // at 100 s and now at 700 s gives 600 s, exactly ten minutes, which still counts; at 701 s it
    // no longer does.
    return ahora - RelojMonotono::Duracion(cuando) <= vigencia_de_la_autenticacion_nueva;
}

} // namespace

std::expected<Json, ErrorApp> fijar_bloqueo(Aplicacion& app, const Ventana* ventana, Sesion& sesion,
                                            bool activar, std::string_view mensaje) {
    if (auto verificada = exigir_verificacion(app, ventana, mensaje); !verificada) {
        const bool sin_verificador = verificada.error().tipo == TipoError::sin_verificacion;
        // The error stands unless all three hold: the lock is being switched off, the failure is a
        // missing verifier, and a fresh authentication is recent. A refusal, or any failure while
        // switching on, is returned as it is.
        if (activar || !sin_verificador || !autenticada_hace_poco(app, sesion))
            return std::unexpected(verificada.error());
    }
    // Deleting the entry switches the lock off, because the reader treats a missing entry as off.
    auto hecho =
        activar
            ? guardar_credencial(app.credenciales(), entrada_bloqueo, "1", Desbloqueo::preguntando)
            : borrar_credencial(app.credenciales(), entrada_bloqueo, Desbloqueo::preguntando);
    if (!hecho) return std::unexpected(hecho.error());
    return Json(activar);
}

Json bloqueo_estado(Aplicacion& app) {
    Json estado = Json::object();
    // Both readings swallow failures: an unrunnable check reads as unavailable, an unreadable
    // store as inactive.
    estado["disponible"] = verificacion_disponible(app);
    estado["activo"] = bloqueo_al_abrir_activo(app.credenciales());
    return estado;
}

} // namespace quenlora

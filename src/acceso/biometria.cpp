/*
 * Answers the questions about device verification by passing them to the application's verifier
 * and credential store, and turns a thrown failure into the most cautious answer. The availability
 * check is sent to the runtime's blocking pool and waited on through a small helper. A prompt runs
 * directly on the calling thread. exigir_verificacion turns the prompt's three outcomes into a
 * command's error or success, and the lock switch is read from the credential store's lock entry.
 */
#include "acceso/biometria.hpp"

#include <exception>
#include <string>

#include "acceso/llavero.hpp"

namespace quenlora {
namespace {

// The pool's answer, or `si_falla` when the runtime closed before the call ran or the call
// failed in a way the platform did not absorb.
template <class T, class F> T en_el_grupo_de_bloqueo(Aplicacion& app, T si_falla, F llamada) {
    try {
        // get() blocks the caller until the pool has run the call. An exception the pool stores
        // for the call, or one raised because the runtime has closed, lands in the catch below.
        return app.tiempo_de_ejecucion().en_bloqueo(std::move(llamada)).get();
    } catch (const std::exception&) {
        return si_falla;
    }
}

} // namespace

bool verificacion_disponible(Aplicacion& app) {
    // Desconocida as the fallback never equals Disponible, so a check that failed answers false.
    return en_el_grupo_de_bloqueo(app, Disponibilidad::Desconocida, [&app] {
               return app.verificacion().disponible();
           }) == Disponibilidad::Disponible;
}

ResultadoVerificacion verificar_identidad(Aplicacion& app, const Ventana* ventana,
                                          std::string_view mensaje) {
    try {
        return app.verificacion().verificar(ventana, mensaje);
    } catch (const std::exception&) {
        return ResultadoVerificacion::NoDisponible;
    }
}

std::expected<void, ErrorApp> exigir_verificacion(Aplicacion& app, const Ventana* ventana,
                                                  std::string_view mensaje) {
    switch (verificar_identidad(app, ventana, mensaje)) {
    case ResultadoVerificacion::NoDisponible:
        return std::unexpected(ErrorApp::sin_verificacion());
    case ResultadoVerificacion::Rechazada:
        return std::unexpected(ErrorApp::cancelado());
    case ResultadoVerificacion::Verificada:
        break;
    }
    return {};
}

std::optional<bool> leer_interruptor_de_bloqueo(Credenciales& llavero, Desbloqueo desbloqueo) {
    // Only a store that could not be read gives no value at all.
    auto valor = leer_credencial(llavero, entrada_bloqueo, desbloqueo);
    if (!valor) return std::nullopt;
    // A readable store without the entry counts as off. Any text other than exactly "1", such as
    // "true" or "1 ", also reads as off.
    return *valor && **valor == "1";
}

bool bloqueo_al_abrir_activo(Credenciales& llavero) {
    return leer_interruptor_de_bloqueo(llavero, Desbloqueo::preguntando).value_or(false);
}

} // namespace quenlora

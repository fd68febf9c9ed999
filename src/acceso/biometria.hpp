#pragma once
// The person's verification at this device and the stored switch of the lock on open. Each
// check occupies a thread of the runtime's blocking pool for as long as it lasts; a prompt
// runs on the calling thread, which is one of its own (the commands that prompt are long
// waits, one call at a time), so that a page calling again and again leaves no thread behind.

#include <optional>
#include <string_view>

#include "nucleo/error.hpp"
#include "plataforma/aplicacion.hpp"

namespace quenlora {

// Whether the device can show the person a verification now. False also when the check could
// not run.
bool verificacion_disponible(Aplicacion& app);

// The refusal of a prompting command called again while its prompt is open.
inline constexpr std::string_view verificacion_ya_abierta =
    "ya hay una verificación abierta: respóndela antes de pedir otra";

// Asks the person over `ventana` (none: no parent window) with `mensaje`. `NoDisponible` also
// when the prompt could not run.
ResultadoVerificacion verificar_identidad(Aplicacion& app, const Ventana* ventana,
                                          std::string_view mensaje);

// The same prompt, answered as the commands that require it answer: refused or cancelled as
// "cancelado", unable to run as "sin_verificacion".
std::expected<void, ErrorApp> exigir_verificacion(Aplicacion& app, const Ventana* ventana,
                                                  std::string_view mensaje);

// On only while the switch entry holds exactly "1"; none when the store could not be read.
std::optional<bool> leer_interruptor_de_bloqueo(Credenciales& llavero, Desbloqueo desbloqueo);

// The switch for showing: a store failure reads as off.
bool bloqueo_al_abrir_activo(Credenciales& llavero);

} // namespace quenlora

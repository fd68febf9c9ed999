#pragma once
// The shell's own plugin commands that the grants name ("plugin:<plugin>|<command>"): events,
// the window theme, hiding the calling window, the calling web view's zoom, the opener, OS
// facts, restart, the application's name and version. The updater's commands answer that the
// updater is not available yet.

#include <string_view>

#include "base/json.hpp"
#include "plataforma/llamada.hpp"

namespace quenlora::escritorio {

class AplicacionGtk;
class VistaWebGtk;

inline constexpr std::string_view texto_sin_actualizador =
    "el actualizador todavía no está disponible en esta versión";

// On the main thread, for a call that passed the grants; answers `respuesta` once (the opener
// later, from the runtime).
void atender_complemento(AplicacionGtk& app, VistaWebGtk& vista, std::string_view clave,
                         const Json& argumentos, Respuesta respuesta);

} // namespace quenlora::escritorio

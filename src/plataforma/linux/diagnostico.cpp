/*
 * Formats diagnostic text into GLib's structured log under the program's domain; a failed task
 * becomes one critical message naming its thread and the exception's text.
 */
#include "plataforma/linux/diagnostico.hpp"

#include <string>

namespace quenlora::escritorio {

void anotar_diagnostico(GLogLevelFlags nivel, std::string_view texto) {
    const std::string mensaje(texto);
    g_log_structured(dominio_de_diagnostico, nivel, "MESSAGE", "%s", mensaje.c_str());
}

void anotar_fallo_de_tarea(std::string_view hilo, std::string_view texto) {
    anotar_diagnostico(G_LOG_LEVEL_CRITICAL,
                       "una tarea del hilo " + std::string(hilo) +
                           " terminó con una excepción: " + std::string(texto));
}

} // namespace quenlora::escritorio

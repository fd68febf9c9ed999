#pragma once
// The program's own diagnostic messages, apart from the log file that pages write to: GLib's
// log under the domain "quenlora", so they reach standard error or the journal like the
// toolkit's own, and debug messages show only when G_MESSAGES_DEBUG names the domain.

#include <string_view>

#include <glib.h>

namespace quenlora::escritorio {

inline constexpr const char* dominio_de_diagnostico = "quenlora";

// GLib has no error level that leaves the program running: an error goes out as critical.
void anotar_diagnostico(GLogLevelFlags nivel, std::string_view texto);

// The runtime's hook for an exception that a task let out: an error.
void anotar_fallo_de_tarea(std::string_view hilo, std::string_view texto);

} // namespace quenlora::escritorio

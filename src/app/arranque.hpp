#pragma once
// Start-up and run: the managed state the shell is given, the application context
// built on its own thread, the set-up step, later starts of the program, and the exit codes.

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.hpp"
#include "nucleo/bandeja.hpp"
#include "plataforma/aplicacion.hpp"
#include "plataforma/shell.hpp"

namespace quenlora {

// What start-up takes from other parts of the program. A function left empty is skipped.
struct ServiciosDeArranque {
    TablasDeTraduccion tablas;
    // The unread-mail task; runs for the life of the program.
    std::function<void(Aplicacion&)> vigilar_correo;
    // Links handed over by later starts (a JSON array of addresses).
    std::function<void(Aplicacion&, const Json&)> atender_enlaces_recibidos;
    // Starts the answer of the page's first `sesion_actual`.
    std::function<void(Aplicacion&)> adelantar_sesion;
};

// The services of the program as built.
ServiciosDeArranque servicios_del_programa();

// The six managed state objects of start-up, empty, in registration order: Sesion, Productos,
// Pendiente, AvisoDeSesion, HashPendiente, Descargas.
EstadosGestionados estados_iniciales();

// The set-up step: the first session answer started, native texts, tray, close handler
// of the main window, Monitor, the mail task, the subscription to handed-over links, and the
// link this start was given (announced as a handed-over one). Runs on the main thread; never
// fails.
void preparar_app(Aplicacion& app, const ServiciosDeArranque& servicios);

// A later start of the program: a lone argument that is an address of the scheme "quenlora"
// is announced, trimmed, as "deep-link://new-url"; then the main window comes forward. The
// working directory is not used.
void atender_segunda_instancia(Aplicacion& app, const std::vector<std::string>& argumentos,
                               const std::string& directorio);

// A command-line argument that parses as an absolute address of the scheme "quenlora", without
// the blanks and control characters around it; none otherwise.
std::optional<std::string> enlace_de_la_app(std::string_view argumento);
// The link of a command line (the program's path first) whose one argument is such an address.
std::optional<std::string> enlace_de_la_linea(const std::vector<std::string>& argumentos);

// Builds and runs the application; answers the exit code: 0 after an exit request or when a
// running instance took over, 101 when start-up fails (the reason goes to `errores`).
int arrancar(Shell& shell, const ServiciosDeArranque& servicios, std::ostream& errores);

// The executable's entry: runs `arrancar` and ends the process with its code.
[[noreturn]] void principal(Shell& shell);

} // namespace quenlora

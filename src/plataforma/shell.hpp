#pragma once
// The shell that builds and runs the application: what start-up hands it and the three steps
// it takes.

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "plataforma/aplicacion.hpp"
#include "plataforma/estado_gestionado.hpp"
#include "plataforma/llamada.hpp"

namespace quenlora {

struct Montaje {
    // Called on the main thread for each later start of the program: its arguments (program
    // path first) and working directory.
    std::function<void(Aplicacion&, std::vector<std::string>, std::string)> segunda_instancia;
    EstadosGestionados estados;
    // The set-up step, called once on the main thread when the event loop is ready and the
    // main window exists.
    std::function<void(Aplicacion&)> preparar;
    // Every command call that passed the permission grants. False: the name is unknown and
    // the call is left for the shell to reject.
    std::function<bool(Llamada&)> despachar;
};

enum class Construccion : std::uint8_t {
    lista,             // the application is built
    segunda_instancia, // another instance runs and took the command line: end with code 0
};

class Shell {
  public:
    virtual ~Shell() = default;
    // Builds the application context (configuration, embedded assets, permission grants).
    // Runs on a thread of its own; the error is the failure's text.
    virtual std::expected<void, std::string> construir_contexto() = 0;
    // Builds the application from the context; the single instance is claimed before anything
    // else.
    virtual std::expected<Construccion, std::string> construir(Montaje montaje) = 0;
    // Runs the event loop on this thread until an exit request and answers its code. When
    // ready it creates the configured windows and calls the set-up step; failing to create
    // the main window is an error.
    virtual std::expected<int, std::string> ejecutar() = 0;
};

} // namespace quenlora

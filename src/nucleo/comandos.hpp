#pragma once
// The command dispatcher: the one entry through which page scripts reach native code, over a
// table of rows.

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "nucleo/filas.hpp"
#include "plataforma/llamada.hpp"

namespace quenlora {

// Managed state, registered by the dispatcher on first use: the running call of each command
// that runs one call at a time, with the pages' answers that wait for it. Its lock is held
// only to look, to add a waiter or to take them all.
struct OrdenesEnCurso {
    struct EnCurso {
        const VistaWeb* vista = nullptr;
        Json argumentos;
        std::vector<Respuesta> esperando;
    };
    std::mutex m;
    std::map<std::string, EnCurso, std::less<>> en_curso;
};

class TablaDeComandos {
  public:
    // The rows in any order; the table keeps them sorted by name.
    explicit TablaDeComandos(std::vector<Fila> filas);

    const std::vector<Fila>& filas() const { return filas_; }

    // The row of a name, compared whole, byte for byte; null when none matches.
    const Fila* buscar(std::string_view nombre) const;

    // For a known name, answers the call exactly once (before returning for a synchronous
    // command, later from a task for an asynchronous one) and answers true; the call has then
    // been taken. For any other name answers false and leaves the call untouched for the
    // caller to reject.
    bool despachar(Llamada& llamada) const;

  private:
    std::vector<Fila> filas_;
};

} // namespace quenlora

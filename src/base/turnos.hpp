#pragma once
// A line of tasks that take turns: they run one at a time, in the order they were put in the
// line, on a worker the line has to itself, so that a turn never waits for the pool's tasks (all
// of them may be held by a peer that stopped answering) nor for another line. Each has a time
// limit on the runtime's clock; one still waiting when its limit comes is told so and taken out
// of the line, and never runs.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "base/tiempo_de_ejecucion.hpp"

namespace quenlora {

class Turnos : public std::enable_shared_from_this<Turnos> {
  public:
    using Instante = RelojMonotono::Instante;
    // Called exactly once: with true on a worker when its turn came, or with false on the timer
    // thread (and then it must be short) when its limit came first. A runtime that closes
    // drops it uncalled.
    using Turno = std::move_only_function<void(bool a_tiempo)>;

    virtual ~Turnos() = default;

    // Puts `turno` at the end of the line, with `limite` on the clock of `tiempo`. The object
    // must be owned by a shared pointer; every call must give the same runtime.
    void poner(TiempoDeEjecucion& tiempo, Instante limite, Turno turno);

  private:
    struct Entrada {
        std::uint64_t id = 0;
        Turno turno;
        Temporizadores::Id temporizador = 0;
    };

    // Hands the line to its worker, which runs its first entry and then hands it on again.
    void seguir(TiempoDeEjecucion& tiempo);
    void atender(TiempoDeEjecucion& tiempo);
    // The waiting entry `id`, taken out of the line; none when it already left it.
    std::optional<Entrada> sacar(std::uint64_t id);

    std::mutex m_;
    std::deque<Entrada> esperando_;
    std::uint64_t siguiente_ = 1;
    // A worker is going through the line.
    bool atendiendo_ = false;
    // The line's own worker, owned by the runtime; asked for at the first turn.
    GrupoDeHilos* trabajador_ = nullptr;
};

} // namespace quenlora

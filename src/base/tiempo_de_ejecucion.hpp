#pragma once
// The async runtime: worker threads for the asynchronous commands and the long-lived tasks, a
// pool for blocking platform calls, and timers on a clock that tests can move.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "base/reloj.hpp"

namespace quenlora {

using Tarea = std::move_only_function<void()>;

// Threads that take tasks from one queue. A task never waits for a free thread: when every
// thread is busy a new one starts, because many tasks wait for long (a sign-in waits minutes
// for the browser, the mail task sleeps between polls). Idle threads stay for the next task.
class GrupoDeHilos {
  public:
    explicit GrupoDeHilos(std::string nombre);
    ~GrupoDeHilos();
    GrupoDeHilos(const GrupoDeHilos&) = delete;
    GrupoDeHilos& operator=(const GrupoDeHilos&) = delete;

    // False, and the task is dropped unrun, once the group is closing.
    bool lanzar(Tarea tarea);
    // Stops taking tasks and waits for the running ones to end.
    void cerrar();
    std::size_t hilos() const;

  private:
    void bucle();

    std::string nombre_;
    mutable std::mutex m_;
    std::condition_variable cv_;
    std::deque<Tarea> cola_;
    std::size_t ociosos_ = 0;
    bool cerrando_ = false;
    std::vector<std::thread> hilos_;
};

// One thread that runs short actions when the clock reaches their instant.
class Temporizadores {
  public:
    using Instante = RelojMonotono::Instante;
    using Id = std::uint64_t;
    // `vencido` is true when the instant was reached, false when the timers closed first.
    using Accion = std::move_only_function<void(bool vencido)>;

    explicit Temporizadores(const RelojMonotono& reloj);
    ~Temporizadores();
    Temporizadores(const Temporizadores&) = delete;
    Temporizadores& operator=(const Temporizadores&) = delete;

    // The action runs on the timer thread and must be short. After `cerrar` it runs at once
    // with `vencido` false.
    Id programar(Instante cuando, Accion accion);
    // Once this returns the action is not running and will not run. True when it had not run.
    bool cancelar(Id id);
    // Runs every pending action with `vencido` false and stops the thread.
    void cerrar();

    std::size_t pendientes() const;
    // Blocks until at least `n` actions are pending: tests move the clock only after the
    // task they observe has set its timer.
    void esperar_pendientes(std::size_t n) const;

  private:
    void bucle();

    const RelojMonotono& reloj_;
    mutable std::mutex m_;
    mutable std::condition_variable cv_;
    mutable std::condition_variable cambios_;
    std::multimap<Instante, std::pair<Id, Accion>> cola_;
    Id siguiente_ = 1;
    Id en_curso_ = 0;
    bool cerrando_ = false;
    std::uint64_t oyente_ = 0;
    std::thread hilo_;
};

class TiempoDeEjecucion {
  public:
    using Duracion = RelojMonotono::Duracion;

    explicit TiempoDeEjecucion(const RelojMonotono& reloj);
    ~TiempoDeEjecucion();
    TiempoDeEjecucion(const TiempoDeEjecucion&) = delete;
    TiempoDeEjecucion& operator=(const TiempoDeEjecucion&) = delete;

    // Runs a task on a worker thread; nothing waits for it. False once the runtime closes.
    bool lanzar(Tarea tarea);

    // Runs a blocking call on the blocking pool. The future holds its result, or an error
    // (broken promise) when the runtime closed before it ran.
    template <class F> auto en_bloqueo(F funcion) -> std::future<std::invoke_result_t<F>> {
        std::packaged_task<std::invoke_result_t<F>()> tarea(std::move(funcion));
        auto futuro = tarea.get_future();
        bloqueo_.lanzar([t = std::move(tarea)]() mutable { t(); });
        return futuro;
    }

    // Runs `tarea` as a task once `espera` has passed on the runtime's clock.
    void tras(Duracion espera, Tarea tarea);

    // Blocks the calling task for `espera`. False when the runtime closed first: a task that
    // loops ends then.
    bool dormir(Duracion espera);

    const RelojMonotono& reloj() const { return reloj_; }
    Temporizadores& temporizadores() { return temporizadores_; }

    // Ends the waits on timers, then waits for every task to end.
    void cerrar();

  private:
    const RelojMonotono& reloj_;
    Temporizadores temporizadores_;
    GrupoDeHilos tareas_;
    GrupoDeHilos bloqueo_;
};

} // namespace quenlora

#pragma once
// The async runtime: a bounded pool of workers for the asynchronous commands, threads of their
// own for long-lived loops, workers of their own for work that must never wait for the pool
// (each line of turns, base/turnos; the bridge's reader), a pool for blocking platform calls,
// and timers on a clock that tests can move.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

#include "base/reloj.hpp"

namespace quenlora {

using Tarea = std::move_only_function<void()>;

// Hears of an exception that a task let out: the name of the task's thread and the
// exception's text. It runs on that thread, so it must be quick and must not throw. The
// application writes these to its log; without one they go to standard error.
using AlFallarUnaTarea = std::function<void(std::string_view hilo, std::string_view texto)>;

// How many asynchronous commands run at once: a few per core, since most of them wait on the
// network rather than compute.
std::size_t tope_de_tareas();

inline constexpr std::size_t sin_tope = static_cast<std::size_t>(-1);

// At most `tope` threads that take tasks from one queue, in the order they came. Threads start
// when a task finds none idle, up to the cap; beyond it tasks wait in the queue. Idle threads
// stay for the next task.
class GrupoDeHilos {
  public:
    GrupoDeHilos(std::string nombre, std::size_t tope, AlFallarUnaTarea al_fallar);
    ~GrupoDeHilos();
    GrupoDeHilos(const GrupoDeHilos&) = delete;
    GrupoDeHilos& operator=(const GrupoDeHilos&) = delete;

    // False, and the task is dropped unrun, once the group is closing.
    bool lanzar(Tarea tarea);
    // Stops taking tasks, runs the ones queued and waits for them to end.
    void cerrar();
    std::size_t hilos() const;
    // Tasks queued that no thread has taken yet.
    std::size_t en_cola() const;
    // Blocks until no task is queued or running: a test that checks that what a timer
    // launched changed nothing waits for it to have run first.
    void esperar_quietud() const;

  private:
    void bucle();

    std::string nombre_;
    std::size_t tope_;
    AlFallarUnaTarea al_fallar_;
    mutable std::mutex m_;
    std::condition_variable cv_;
    mutable std::condition_variable quietud_;
    std::deque<Tarea> cola_;
    std::size_t ociosos_ = 0;
    bool cerrando_ = false;
    std::vector<std::thread> hilos_;
};

// One thread per task, for loops that live as long as the program (the unread-mail loop) and
// waits that last minutes (the sign-in listener): they hold no worker of the pool.
class HilosPropios {
  public:
    explicit HilosPropios(AlFallarUnaTarea al_fallar);
    ~HilosPropios();
    HilosPropios(const HilosPropios&) = delete;
    HilosPropios& operator=(const HilosPropios&) = delete;

    // False, and the task is dropped unrun, once closing.
    bool lanzar(std::string nombre, Tarea tarea);
    // Stops taking tasks and waits for every thread to end.
    void cerrar();

  private:
    struct Hilo {
        std::thread hilo;
        std::shared_ptr<std::atomic<bool>> acabado;
    };

    AlFallarUnaTarea al_fallar_;
    std::mutex m_;
    bool cerrando_ = false;
    std::vector<Hilo> hilos_;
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
    // Blocks until every action due by the clock's time has run: tests that moved the clock
    // wait for what it set off.
    void esperar_vencidas() const;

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

    // At most `tope` tasks run at once; `al_fallar` hears of every task's exception.
    explicit TiempoDeEjecucion(const RelojMonotono& reloj, AlFallarUnaTarea al_fallar = {},
                               std::size_t tope = tope_de_tareas());
    ~TiempoDeEjecucion();
    TiempoDeEjecucion(const TiempoDeEjecucion&) = delete;
    TiempoDeEjecucion& operator=(const TiempoDeEjecucion&) = delete;

    // Runs a task on a worker of the pool, once one is free; nothing waits for it. False
    // once the runtime closes. A task that waits for long belongs on a thread of its own.
    bool lanzar(Tarea tarea);

    // Runs a long-lived loop on a thread of its own named `nombre`. `cerrar` ends its sleeps
    // and waits for it. False once the runtime closes.
    bool en_hilo_propio(std::string nombre, Tarea tarea);

    // Runs a blocking call on the blocking pool. The future holds its result, or an error
    // (broken promise) when the runtime closed before it ran.
    template <class F> auto en_bloqueo(F funcion) -> std::future<std::invoke_result_t<F>> {
        std::packaged_task<std::invoke_result_t<F>()> tarea(std::move(funcion));
        auto futuro = tarea.get_future();
        bloqueo_.lanzar([t = std::move(tarea)]() mutable { t(); });
        return futuro;
    }

    // A worker of its own, for a line of tasks that must never wait for the pool's tasks nor for
    // another line (base/turnos): one thread, started by its first task and kept until the
    // runtime closes, that runs its tasks in the order they came. Once the runtime has closed,
    // it takes none.
    GrupoDeHilos& trabajador_propio(std::string nombre);

    // Runs `tarea` as a task once `espera` has passed on the runtime's clock.
    void tras(Duracion espera, Tarea tarea);

    // Blocks the calling task for `espera`. False when the runtime closed first: a task that
    // loops ends then.
    bool dormir(Duracion espera);

    const RelojMonotono& reloj() const { return reloj_; }
    Temporizadores& temporizadores() { return temporizadores_; }

    // Ends the waits on timers, then waits for every task and thread to end.
    void cerrar();

    const GrupoDeHilos& tareas() const { return tareas_; }

  private:
    const RelojMonotono& reloj_;
    AlFallarUnaTarea al_fallar_;
    Temporizadores temporizadores_;
    GrupoDeHilos tareas_;
    HilosPropios propios_;
    GrupoDeHilos bloqueo_;
    // A list, so that handing out another never moves the ones handed out.
    std::mutex m_trabajadores_;
    std::list<GrupoDeHilos> trabajadores_;
    bool trabajadores_cerrados_ = false;
};

} // namespace quenlora

#pragma once
// The doubles' main thread: one thread that runs queued work in order, as the window event
// loop does, so that tests see window, tray and command work in the program's own order.

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <type_traits>

namespace quenlora::memoria {

class HiloPrincipal {
  public:
    HiloPrincipal();
    ~HiloPrincipal();
    HiloPrincipal(const HiloPrincipal&) = delete;
    HiloPrincipal& operator=(const HiloPrincipal&) = delete;

    // Queues work; once stopped, work is dropped unrun.
    void publicar(std::move_only_function<void()> trabajo);
    bool es_este_hilo() const { return std::this_thread::get_id() == hilo_.get_id(); }

    // Runs `f` on this thread and waits for its result; in place when already on it.
    template <class F> auto ejecutar(F f) -> std::invoke_result_t<F> {
        if (es_este_hilo()) return f();
        std::packaged_task<std::invoke_result_t<F>()> tarea(std::move(f));
        auto futuro = tarea.get_future();
        publicar([t = std::move(tarea)]() mutable { t(); });
        return futuro.get();
    }

    // Waits until all work queued before this call has run.
    void esperar_vacio();
    // Runs what is queued, then stops the thread.
    void detener();

  private:
    void bucle();

    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::move_only_function<void()>> cola_;
    bool parando_ = false;
    std::thread hilo_;
};

} // namespace quenlora::memoria

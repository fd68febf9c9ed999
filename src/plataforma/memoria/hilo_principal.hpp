#pragma once
// The doubles' main thread: one thread that runs queued work in order, as the window event
// loop does, so that tests see window, tray and command work in the program's own order.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "plataforma/hilo_principal.hpp"

namespace quenlora::memoria {

class HiloPrincipalEnMemoria final : public HiloPrincipal {
  public:
    HiloPrincipalEnMemoria();
    ~HiloPrincipalEnMemoria() override;
    HiloPrincipalEnMemoria(const HiloPrincipalEnMemoria&) = delete;
    HiloPrincipalEnMemoria& operator=(const HiloPrincipalEnMemoria&) = delete;

    // Queues work; once stopped, work is dropped unrun.
    void publicar(std::move_only_function<void()> trabajo) override;
    bool es_este_hilo() const override { return std::this_thread::get_id() == hilo_.get_id(); }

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

#pragma once
// The main thread of the GTK program: the thread that runs the GLib main loop. Work from any
// thread is queued for it and runs there in the order it was queued.

#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "plataforma/hilo_principal.hpp"

namespace quenlora::escritorio {

class HiloPrincipalGtk final : public HiloPrincipal {
  public:
    // The calling thread becomes the main thread.
    HiloPrincipalGtk();
    ~HiloPrincipalGtk() override;
    HiloPrincipalGtk(const HiloPrincipalGtk&) = delete;
    HiloPrincipalGtk& operator=(const HiloPrincipalGtk&) = delete;

    bool es_este_hilo() const override { return std::this_thread::get_id() == hilo_; }

    // Queues work for the main loop. Once the queue is closed, work is dropped unrun (a
    // waiting caller then gets an error instead of waiting for ever).
    void publicar(std::move_only_function<void()> trabajo) override;

    // Runs what was queued before the call and stops taking work.
    void cerrar();
    // Runs everything queued now, on the calling (main) thread.
    void vaciar();

  private:
    static int drenar(void* yo);

    std::thread::id hilo_;
    std::mutex m_;
    std::deque<std::move_only_function<void()>> cola_;
    bool programado_ = false;
    bool cerrado_ = false;
    unsigned fuente_ = 0;
};

} // namespace quenlora::escritorio

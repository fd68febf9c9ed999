/*
 * Runs queued work on one thread, in the order it was posted. publicar queues under m_ and bucle
 * drains the queue. After detener, new posts are dropped, but work already queued still runs
 * before the thread ends.
 */
#include "plataforma/memoria/hilo_principal.hpp"

#include <pthread.h>

namespace quenlora::memoria {

HiloPrincipalEnMemoria::HiloPrincipalEnMemoria() : hilo_([this] { bucle(); }) {}

HiloPrincipalEnMemoria::~HiloPrincipalEnMemoria() {
    detener();
}

void HiloPrincipalEnMemoria::publicar(std::move_only_function<void()> trabajo) {
    std::lock_guard l(m_);
    if (parando_) return;
    cola_.push_back(std::move(trabajo));
    cv_.notify_all();
}

void HiloPrincipalEnMemoria::bucle() {
    ::pthread_setname_np(::pthread_self(), "principal");
    std::unique_lock l(m_);
    for (;;) {
        cv_.wait(l, [&] { return !cola_.empty() || parando_; });
        // Waking with parando_ set ends the loop only once the queue is empty, so stopping never
        // skips queued work.
        if (cola_.empty()) return;
        auto trabajo = std::move(cola_.front());
        cola_.pop_front();
        l.unlock();
        trabajo();
        // Destroys the callable's captures while m_ is unlocked, since a destructor that posts
        // work would otherwise block on the non-recursive m_.
        trabajo = nullptr;
        l.lock();
    }
}

void HiloPrincipalEnMemoria::esperar_vacio() {
    // On the loop's own thread the marker could never run while this call waits, so it returns at
    // once.
    if (es_este_hilo()) return;
    std::promise<void> hecho;
    auto futuro = hecho.get_future();
    publicar([&hecho] { hecho.set_value(); });
    {
        std::lock_guard l(m_);
        // Once stopping, publicar drops the marker, so waiting for it could block forever.
        if (parando_) return;
    }
    futuro.wait();
}

void HiloPrincipalEnMemoria::detener() {
    {
        std::lock_guard l(m_);
        parando_ = true;
    }
    cv_.notify_all();
    if (hilo_.joinable()) {
        // A thread cannot join itself, so a stop asked for by queued work detaches instead.
        if (es_este_hilo())
            hilo_.detach();
        else
            hilo_.join();
    }
}

} // namespace quenlora::memoria

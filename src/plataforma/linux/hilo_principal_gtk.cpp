/*
 * Queues work from any thread under a mutex and runs it on the thread that built the object. The
 * running happens through at most one pending GLib idle source, which drains the whole queue.
 * Closing stops new work and drops whatever is left queued.
 */
#include "plataforma/linux/hilo_principal_gtk.hpp"

#include <glib.h>

namespace quenlora::escritorio {

HiloPrincipalGtk::HiloPrincipalGtk() : hilo_(std::this_thread::get_id()) {}

HiloPrincipalGtk::~HiloPrincipalGtk() {
    cerrar();
    std::lock_guard l(m_);
    // A pending idle source still points at this object, so it is removed before the object goes.
    if (fuente_ != 0) g_source_remove(fuente_);
}

void HiloPrincipalGtk::publicar(std::move_only_function<void()> trabajo) {
    {
        std::lock_guard l(m_);
        if (!cerrado_) {
            cola_.push_back(std::move(trabajo));
            if (programado_) return;
            programado_ = true;
            // One idle source drains the whole queue, so the work keeps its order.
            fuente_ = g_idle_add_full(G_PRIORITY_DEFAULT, &HiloPrincipalGtk::drenar, this, nullptr);
            return;
        }
    }
    // Dropped outside the lock: its destructor may answer a waiting caller.
    trabajo = nullptr;
}

int HiloPrincipalGtk::drenar(void* yo) {
    auto* hilo = static_cast<HiloPrincipalGtk*>(yo);
    {
        std::lock_guard l(hilo->m_);
        // Cleared before running, so work queued during the drain schedules a fresh source; at
        // worst that source finds the queue already empty.
        hilo->programado_ = false;
        hilo->fuente_ = 0;
    }
    hilo->vaciar();
    return G_SOURCE_REMOVE;
}

void HiloPrincipalGtk::vaciar() {
    for (;;) {
        std::move_only_function<void()> trabajo;
        {
            std::lock_guard l(m_);
            if (cola_.empty()) return;
            trabajo = std::move(cola_.front());
            cola_.pop_front();
        }
        // Each piece of work runs outside the lock, so it can queue more work without deadlocking.
        trabajo();
    }
}

void HiloPrincipalGtk::cerrar() {
    if (es_este_hilo()) vaciar();
    std::deque<std::move_only_function<void()>> restos;
    {
        std::lock_guard l(m_);
        cerrado_ = true;
        restos.swap(cola_);
    }
}

} // namespace quenlora::escritorio

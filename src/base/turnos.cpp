#include "base/turnos.hpp"

#include <algorithm>
#include <utility>

namespace quenlora {

void Turnos::poner(TiempoDeEjecucion& tiempo, Instante limite, Turno turno) {
    std::uint64_t id = 0;
    bool lanzar = false;
    {
        std::lock_guard l(m_);
        if (trabajador_ == nullptr) trabajador_ = &tiempo.trabajador_propio("turnos");
        id = siguiente_++;
        esperando_.push_back({id, std::move(turno), 0});
        lanzar = !std::exchange(atendiendo_, true);
    }
    // Set after the entry is in the line, so that a limit already past finds it there. The
    // action takes the line's lock, so it is set outside it.
    const auto temporizador =
        tiempo.temporizadores().programar(limite, [yo = shared_from_this(), id](bool vencido) {
            auto entrada = yo->sacar(id);
            // Closing: the entry is dropped, and with it whatever answer it owed.
            if (entrada && vencido) entrada->turno(false);
        });
    {
        std::lock_guard l(m_);
        const auto it = std::find_if(esperando_.begin(), esperando_.end(),
                                     [id](const Entrada& e) { return e.id == id; });
        if (it != esperando_.end()) it->temporizador = temporizador;
    }
    if (lanzar) seguir(tiempo);
}

void Turnos::seguir(TiempoDeEjecucion& tiempo) {
    GrupoDeHilos* trabajador = nullptr;
    {
        std::lock_guard l(m_);
        trabajador = trabajador_;
    }
    if (trabajador->lanzar([yo = shared_from_this(), &tiempo] { yo->atender(tiempo); })) return;
    // The runtime is closing: the entries left wait for their timers, which drop them.
    std::lock_guard l(m_);
    atendiendo_ = false;
}

void Turnos::atender(TiempoDeEjecucion& tiempo) {
    Entrada entrada;
    {
        std::lock_guard l(m_);
        if (esperando_.empty()) {
            atendiendo_ = false;
            return;
        }
        entrada = std::move(esperando_.front());
        esperando_.pop_front();
    }
    // The next turn follows this one however it ends, a thrown exception included.
    struct Siguiente {
        Turnos& turnos;
        TiempoDeEjecucion& tiempo;
        ~Siguiente() { turnos.seguir(tiempo); }
    } siguiente{*this, tiempo};
    // Out of the line, the entry is this worker's alone: its timer finds nothing to end.
    tiempo.temporizadores().cancelar(entrada.temporizador);
    entrada.turno(true);
}

std::optional<Turnos::Entrada> Turnos::sacar(std::uint64_t id) {
    std::lock_guard l(m_);
    const auto it = std::find_if(esperando_.begin(), esperando_.end(),
                                 [id](const Entrada& e) { return e.id == id; });
    if (it == esperando_.end()) return std::nullopt;
    Entrada entrada = std::move(*it);
    esperando_.erase(it);
    return entrada;
}

} // namespace quenlora

/*
 * Implements the waits for the two signals. Notificacion counts generations: notificar_a_todos
 * raises the counter, calls each subscriber under the mutex and wakes every waiter whose Turno saw
 * an older generation. Despertador keeps a single boolean permit that a wait consumes. Both timed
 * waits go through esperar_con_plazo, which arms a runtime timer whose action records the outcome
 * and notifies the same condition variable the signal uses.
 */
#include "base/senales.hpp"

namespace quenlora {

Despertar esperar_con_plazo(std::unique_lock<std::mutex>& l, std::condition_variable& cv,
                            const std::function<bool()>& listo, TiempoDeEjecucion& tiempo,
                            TiempoDeEjecucion::Duracion espera) {
    // When already ready, no timer is armed, so a signal given before the call wins outright.
    if (listo()) return Despertar::senal;
    // The timer's action only marks the outcome under the caller's mutex; it is cancelled (or
    // has finished) before this function returns, so it never outlives the caller's objects.
    std::optional<bool> vencido;
    std::mutex* m = l.mutex();
    // Unlocked while setting the timer: a closed runtime runs the action at once, here.
    l.unlock();
    auto id = tiempo.temporizadores().programar(tiempo.reloj().ahora() + espera,
                                                [&vencido, m, &cv](bool v) {
                                                    std::lock_guard g(*m);
                                                    vencido = v;
                                                    cv.notify_all();
                                                });
    l.lock();
    cv.wait(l, [&] { return listo() || vencido.has_value(); });
    // The predicate is read again after waking, so if the signal and the timer both landed, the
    // signal wins.
    bool senal = listo();
    std::optional<bool> motivo = vencido;
    l.unlock();
    // Cancelling happens with the lock released: cancelar may wait for an action that is already
    // running, and that action takes this same mutex.
    tiempo.temporizadores().cancelar(id);
    l.lock();
    if (senal) return Despertar::senal;
    // motivo holds the timer's flag. It is true when the timer fired on time and false when a
    // closing runtime ran the action early.
    return *motivo ? Despertar::plazo : Despertar::cierre;
}

Notificacion::Suscripcion& Notificacion::Suscripcion::operator=(Suscripcion&& o) noexcept {
    if (this != &o) {
        // The old registration moves into a temporary whose destructor removes it from its own
        // notification.
        Suscripcion vieja(std::move(*this));
        n_ = std::exchange(o.n_, nullptr);
        clave_ = o.clave_;
    }
    return *this;
}

Notificacion::Suscripcion::~Suscripcion() {
    if (!n_) return;
    std::lock_guard l(n_->m_);
    n_->suscriptores_.erase(clave_);
}

void Notificacion::notificar_a_todos() {
    std::lock_guard l(m_);
    ++generacion_;
    for (auto& [clave, f] : suscriptores_)
        f();
    cv_.notify_all();
}

Notificacion::Turno Notificacion::turno() {
    std::lock_guard l(m_);
    Turno t;
    t.generacion_ = generacion_;
    return t;
}

void Notificacion::esperar(const Turno& turno) {
    std::unique_lock l(m_);
    cv_.wait(l, [&] { return generacion_ != turno.generacion_; });
}

Despertar Notificacion::esperar_durante(const Turno& turno, TiempoDeEjecucion& tiempo,
                                        TiempoDeEjecucion::Duracion espera) {
    std::unique_lock l(m_);
    return esperar_con_plazo(
        l, cv_, [&] { return generacion_ != turno.generacion_; }, tiempo, espera);
}

Notificacion::Suscripcion Notificacion::suscribir(std::function<void()> funcion) {
    std::lock_guard l(m_);
    std::uint64_t clave = siguiente_++;
    suscriptores_.emplace(clave, std::move(funcion));
    return Suscripcion(this, clave);
}

void Despertador::despertar() {
    std::lock_guard l(m_);
    permiso_ = true;
    cv_.notify_one();
}

void Despertador::esperar() {
    std::unique_lock l(m_);
    cv_.wait(l, [&] { return permiso_; });
    permiso_ = false;
}

Despertar Despertador::esperar_durante(TiempoDeEjecucion& tiempo,
                                       TiempoDeEjecucion::Duracion espera) {
    std::unique_lock l(m_);
    Despertar d = esperar_con_plazo(
        l, cv_, [&] { return permiso_; }, tiempo, espera);
    if (d == Despertar::senal) permiso_ = false;
    return d;
}

bool Despertador::pendiente() {
    std::lock_guard l(m_);
    return permiso_;
}

} // namespace quenlora

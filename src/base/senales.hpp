#pragma once
// The two signals that tasks wait on, and a one-value mailbox for "whichever comes first".
//
// `Notificacion` wakes whoever waits at the moment it is given and keeps nothing for later
// (a cancelled sign-in wakes the sign-ins waiting now). `Despertador` keeps one wake-up for a
// task that is not waiting yet (the mail task, woken while it was busy, goes round at once).

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "base/tiempo_de_ejecucion.hpp"

namespace quenlora {

// How a wait with a time limit ended.
enum class Despertar : std::uint8_t {
    senal,  // the signal came
    plazo,  // the time ran out on the runtime's clock
    cierre, // the runtime is closing
};

// Waits on `cv` (with `l` held) until `listo()` or until `espera` has passed on the runtime's
// clock; `cv` must be notified under the mutex of `l` whenever `listo` may have changed.
Despertar esperar_con_plazo(std::unique_lock<std::mutex>& l, std::condition_variable& cv,
                            const std::function<bool()>& listo, TiempoDeEjecucion& tiempo,
                            TiempoDeEjecucion::Duracion espera);

class Notificacion {
  public:
    // Taken before waiting: a notification given after this is seen by the wait that uses it,
    // even when it comes before the wait starts.
    class Turno {
        friend class Notificacion;
        std::uint64_t generacion_ = 0;
    };

    // A registration that calls a function at each notification until it is destroyed.
    class Suscripcion {
      public:
        Suscripcion() = default;
        Suscripcion(Notificacion* n, std::uint64_t clave) : n_(n), clave_(clave) {}
        Suscripcion(Suscripcion&& o) noexcept
            : n_(std::exchange(o.n_, nullptr)), clave_(o.clave_) {}
        Suscripcion& operator=(Suscripcion&& o) noexcept;
        ~Suscripcion();

      private:
        Notificacion* n_ = nullptr;
        std::uint64_t clave_ = 0;
    };

    void notificar_a_todos();
    Turno turno();
    void esperar(const Turno& turno);
    Despertar esperar_durante(const Turno& turno, TiempoDeEjecucion& tiempo,
                              TiempoDeEjecucion::Duracion espera);
    // The function runs on the notifying thread and must be short; it must not use this
    // notification. Once the subscription is destroyed it is not running and won't run again.
    [[nodiscard]] Suscripcion suscribir(std::function<void()> funcion);

  private:
    std::mutex m_;
    std::condition_variable cv_;
    std::uint64_t generacion_ = 0;
    std::uint64_t siguiente_ = 1;
    std::map<std::uint64_t, std::function<void()>> suscriptores_;
};

class Despertador {
  public:
    // Wakes one waiting task, or keeps one wake-up for the next wait (further ones add none).
    void despertar();
    void esperar();
    Despertar esperar_durante(TiempoDeEjecucion& tiempo, TiempoDeEjecucion::Duracion espera);
    // Whether a wake-up is being kept.
    bool pendiente();

  private:
    std::mutex m_;
    std::condition_variable cv_;
    bool permiso_ = false;
};

// Holds the first value given to it; later ones are refused.
template <class T> class Buzon {
  public:
    bool depositar(T valor) {
        std::lock_guard l(m_);
        if (valor_) return false;
        valor_.emplace(std::move(valor));
        cv_.notify_all();
        return true;
    }
    T esperar() {
        std::unique_lock l(m_);
        cv_.wait(l, [&] { return valor_.has_value(); });
        return *valor_;
    }
    // The value, or none when the time ran out or the runtime closed first.
    std::optional<T> esperar_durante(TiempoDeEjecucion& tiempo,
                                     TiempoDeEjecucion::Duracion espera) {
        std::unique_lock l(m_);
        if (esperar_con_plazo(
                l, cv_, [&] { return valor_.has_value(); }, tiempo, espera) != Despertar::senal)
            return std::nullopt;
        return *valor_;
    }
    std::optional<T> valor() {
        std::lock_guard l(m_);
        return valor_;
    }

  private:
    std::mutex m_;
    std::condition_variable cv_;
    std::optional<T> valor_;
};

} // namespace quenlora

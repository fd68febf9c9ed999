#pragma once
// Wall-clock time behind an interface, so that tests can set it.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace quenlora {

class Reloj {
  public:
    virtual ~Reloj() = default;
    virtual std::chrono::system_clock::time_point ahora() const = 0;
};

class RelojDelSistema final : public Reloj {
  public:
    std::chrono::system_clock::time_point ahora() const override;
};

// A clock that stands still until the test moves it; safe to read from any thread.
class RelojDePrueba final : public Reloj {
  public:
    explicit RelojDePrueba(std::chrono::system_clock::time_point inicio = {}) : t_(inicio) {}
    std::chrono::system_clock::time_point ahora() const override { return t_.load(); }
    void fijar(std::chrono::system_clock::time_point t) { t_.store(t); }
    void avanzar(std::chrono::system_clock::duration d) { t_.store(t_.load() + d); }

  private:
    std::atomic<std::chrono::system_clock::time_point> t_;
};

// Monotonic time for deadlines, sleeps and expiries. Tests use a clock that only moves when
// told to, so waits on it end exactly when the test says.
class RelojMonotono {
  public:
    using Instante = std::chrono::steady_clock::time_point;
    using Duracion = std::chrono::steady_clock::duration;

    virtual ~RelojMonotono() = default;
    virtual Instante ahora() const = 0;
    // True when the clock follows real time, so a waiting thread may sleep until a deadline.
    // A clock that does not calls the functions given to `al_saltar` after every move instead.
    virtual bool sigue_el_tiempo_real() const = 0;
    // Registers a function called after each move of a test clock; answers a key for `olvidar`.
    // Once `olvidar` returns, the function is not running and will not be called again.
    virtual std::uint64_t al_saltar(std::function<void()> funcion) const = 0;
    virtual void olvidar(std::uint64_t clave) const = 0;
};

class RelojMonotonoDelSistema final : public RelojMonotono {
  public:
    Instante ahora() const override { return std::chrono::steady_clock::now(); }
    bool sigue_el_tiempo_real() const override { return true; }
    std::uint64_t al_saltar(std::function<void()>) const override { return 0; }
    void olvidar(std::uint64_t) const override {}
};

// Stands still until the test moves it; safe to read and move from any thread.
class RelojMonotonoDePrueba final : public RelojMonotono {
  public:
    RelojMonotonoDePrueba() : t_(Instante{} + std::chrono::hours(1)) {}
    Instante ahora() const override { return t_.load(); }
    bool sigue_el_tiempo_real() const override { return false; }
    std::uint64_t al_saltar(std::function<void()> funcion) const override;
    void olvidar(std::uint64_t clave) const override;
    void avanzar(Duracion d);

  private:
    std::atomic<Instante> t_;
    mutable std::mutex m_;
    mutable std::uint64_t siguiente_ = 1;
    mutable std::map<std::uint64_t, std::function<void()>> oyentes_;
};

} // namespace quenlora

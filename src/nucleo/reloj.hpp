#pragma once
// Wall-clock time behind an interface, so that tests can set it.

#include <atomic>
#include <chrono>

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

} // namespace quenlora

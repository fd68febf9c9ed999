#pragma once
// A value that only one thread at a time may touch: the lock travels with the data it guards.

#include <mutex>
#include <utility>

namespace quenlora {

// Used both for the ordinary locks of the managed state and for the locks that tasks hold:
// every task of the runtime has a thread of its own, so a task waiting here holds up no other.
template <class T> class Protegido {
  public:
    Protegido() = default;
    explicit Protegido(T valor) : valor_(std::move(valor)) {}
    Protegido(const Protegido&) = delete;
    Protegido& operator=(const Protegido&) = delete;

    // Access while the returned guard lives.
    class Guardia {
      public:
        explicit Guardia(Protegido& p) : cerrojo_(p.m_), valor_(&p.valor_) {}
        T& operator*() const { return *valor_; }
        T* operator->() const { return valor_; }

      private:
        std::unique_lock<std::mutex> cerrojo_;
        T* valor_;
    };

    Guardia bloquear() { return Guardia(*this); }

    // Runs `f` on the value under the lock and answers what it answers.
    template <class F> decltype(auto) con(F&& f) {
        std::lock_guard l(m_);
        return std::forward<F>(f)(valor_);
    }

    // A copy taken under the lock.
    T copia() {
        std::lock_guard l(m_);
        return valor_;
    }

  private:
    std::mutex m_;
    T valor_{};
};

} // namespace quenlora

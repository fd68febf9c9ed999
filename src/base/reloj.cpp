#include "base/reloj.hpp"

namespace quenlora {

std::chrono::system_clock::time_point RelojDelSistema::ahora() const {
    return std::chrono::system_clock::now();
}

} // namespace quenlora

namespace quenlora {

std::uint64_t RelojMonotonoDePrueba::al_saltar(std::function<void()> funcion) const {
    std::lock_guard l(m_);
    oyentes_.emplace(siguiente_, std::move(funcion));
    return siguiente_++;
}

void RelojMonotonoDePrueba::olvidar(std::uint64_t clave) const {
    std::lock_guard l(m_);
    oyentes_.erase(clave);
}

void RelojMonotonoDePrueba::avanzar(Duracion d) {
    // The listeners run under the lock, so `olvidar` cannot return while one of them runs.
    std::lock_guard l(m_);
    t_.store(t_.load() + d);
    for (auto& [clave, oyente] : oyentes_)
        oyente();
}

} // namespace quenlora

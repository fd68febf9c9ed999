#include "plataforma/documento.hpp"

#include <algorithm>

namespace quenlora {

std::string DocumentoDeLaVista::direccion() const {
    std::lock_guard l(m_);
    return direccion_;
}

void DocumentoDeLaVista::confirmar(std::string direccion) {
    std::lock_guard l(m_);
    direccion_ = std::move(direccion);
    oyentes_.clear();
}

void DocumentoDeLaVista::mover(std::string direccion) {
    std::lock_guard l(m_);
    direccion_ = std::move(direccion);
}

void DocumentoDeLaVista::escuchar(std::string evento, std::uint64_t id) {
    std::lock_guard l(m_);
    oyentes_[id] = std::move(evento);
}

void DocumentoDeLaVista::dejar(std::uint64_t id) {
    std::lock_guard l(m_);
    oyentes_.erase(id);
}

bool DocumentoDeLaVista::escucha(std::string_view evento) const {
    std::lock_guard l(m_);
    return std::any_of(oyentes_.begin(), oyentes_.end(),
                       [&](const auto& par) { return par.second == evento; });
}

std::size_t DocumentoDeLaVista::oyentes() const {
    std::lock_guard l(m_);
    return oyentes_.size();
}

} // namespace quenlora

/*
 * Keeps one view's current document under a mutex: its address, a count that each commit or close
 * raises, a closed flag, and the listeners by page id, which every new document or close empties.
 */
#include "plataforma/documento.hpp"

#include <algorithm>

namespace quenlora {

std::string DocumentoDeLaVista::direccion() const {
    std::lock_guard l(m_);
    return direccion_;
}

DocumentoEmisor DocumentoDeLaVista::emisor() const {
    std::lock_guard l(m_);
    // A closed view answers number 0, which es_el_actual never accepts.
    return {direccion_, cerrado_ ? 0 : numero_};
}

bool DocumentoDeLaVista::es_el_actual(std::uint64_t numero) const {
    std::lock_guard l(m_);
    return !cerrado_ && numero != 0 && numero == numero_;
}

// For example, a second commit raises numero_ from 1 to 2, so calls stamped 1 stop being current.
std::function<void()> DocumentoDeLaVista::siguiente(std::string direccion) {
    std::lock_guard l(m_);
    direccion_ = std::move(direccion);
    ++numero_;
    oyentes_.clear();
    return al_dejarlo_;
}

void DocumentoDeLaVista::confirmar(std::string direccion) {
    // The hearer runs after the lock is released, so it may call back into this object.
    if (auto aviso = siguiente(std::move(direccion))) aviso();
}

void DocumentoDeLaVista::mover(std::string direccion) {
    std::lock_guard l(m_);
    direccion_ = std::move(direccion);
}

void DocumentoDeLaVista::cerrar() {
    {
        std::lock_guard l(m_);
        // A second close does nothing, so the hearer is told once.
        if (cerrado_) return;
        cerrado_ = true;
    }
    if (auto aviso = siguiente({})) aviso();
}

void DocumentoDeLaVista::al_dejarlo(std::function<void()> aviso) {
    std::lock_guard l(m_);
    al_dejarlo_ = std::move(aviso);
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

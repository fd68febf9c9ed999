#pragma once
// The managed state objects of a run, reached by their type from any thread.

#include <memory>
#include <mutex>
#include <typeindex>
#include <utility>
#include <vector>

namespace quenlora {

class EstadosGestionados {
  public:
    EstadosGestionados() = default;
    EstadosGestionados(EstadosGestionados&& o) noexcept {
        std::lock_guard l(o.m_);
        entradas_ = std::move(o.entradas_);
    }
    EstadosGestionados& operator=(EstadosGestionados&& o) noexcept {
        if (this != &o) {
            std::scoped_lock l(m_, o.m_);
            entradas_ = std::move(o.entradas_);
        }
        return *this;
    }

    // Registers the object under its type; false, keeping the first one, when the type is
    // already registered.
    template <class T> bool gestionar(std::shared_ptr<T> valor) {
        std::lock_guard l(m_);
        for (const auto& e : entradas_)
            if (e.first == std::type_index(typeid(T))) return false;
        entradas_.emplace_back(std::type_index(typeid(T)), std::move(valor));
        return true;
    }

    // The registered object of type T, or null.
    template <class T> std::shared_ptr<T> obtener() const {
        std::lock_guard l(m_);
        for (const auto& e : entradas_)
            if (e.first == std::type_index(typeid(T))) return std::static_pointer_cast<T>(e.second);
        return nullptr;
    }

    // The types in the order they were registered.
    std::vector<std::type_index> orden() const {
        std::lock_guard l(m_);
        std::vector<std::type_index> tipos;
        for (const auto& e : entradas_)
            tipos.push_back(e.first);
        return tipos;
    }

  private:
    mutable std::mutex m_;
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> entradas_;
};

} // namespace quenlora

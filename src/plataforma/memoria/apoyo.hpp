#pragma once
// What every double shares: a log of what was done to it and failures a test can ask for.

#include <expected>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quenlora::memoria {

// The operations done to a double, in order, as short texts ("mostrar", "fijar_zoom 1.5").
class Bitacora {
  public:
    void anotar(std::string operacion) {
        std::lock_guard l(m_);
        operaciones_.push_back(std::move(operacion));
    }
    std::vector<std::string> operaciones() const {
        std::lock_guard l(m_);
        return operaciones_;
    }
    void limpiar() {
        std::lock_guard l(m_);
        operaciones_.clear();
    }

  private:
    mutable std::mutex m_;
    std::vector<std::string> operaciones_;
};

// Operations told to fail, each with the text of its failure.
class Fallos {
  public:
    void fallar(std::string operacion, std::string texto) {
        std::lock_guard l(m_);
        fallos_[std::move(operacion)] = {std::move(texto), false};
    }
    // Fails only the next call of `operacion`, as a passing failure does.
    void fallar_una_vez(std::string operacion, std::string texto) {
        std::lock_guard l(m_);
        fallos_[std::move(operacion)] = {std::move(texto), true};
    }
    void reparar(std::string_view operacion) {
        std::lock_guard l(m_);
        if (auto it = fallos_.find(std::string(operacion)); it != fallos_.end()) fallos_.erase(it);
    }
    std::expected<void, std::string> comprobar(std::string_view operacion) const {
        std::lock_guard l(m_);
        auto it = fallos_.find(std::string(operacion));
        if (it == fallos_.end()) return {};
        std::string texto = it->second.texto;
        if (it->second.una_vez) fallos_.erase(it);
        return std::unexpected(std::move(texto));
    }

  private:
    struct Fallo {
        std::string texto;
        bool una_vez = false;
    };
    mutable std::mutex m_;
    mutable std::map<std::string, Fallo> fallos_;
};

} // namespace quenlora::memoria

#pragma once
// A product's key, as the panel gives it and as every reader of one (settings, deep links, the
// catalog, the last opened product) takes it: 1 to 40 bytes of a-z, 0-9, "_" and "-". The key
// names a product's web view and its files, so nothing else may pass for one.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/ascii.hpp"

namespace quenlora {

inline constexpr std::size_t largo_maximo_de_clave = 40;

constexpr bool es_clave_de_producto(std::string_view texto) {
    return !texto.empty() && texto.size() <= largo_maximo_de_clave &&
           std::ranges::all_of(texto, [](char c) {
               return ascii::es_minuscula(c) || ascii::es_cifra(c) || c == '_' || c == '-';
           });
}

// A key that has passed the rule: the only way to make one is `leer`.
class ClaveDeProducto {
  public:
    static std::optional<ClaveDeProducto> leer(std::string_view texto) {
        if (!es_clave_de_producto(texto)) return std::nullopt;
        return ClaveDeProducto(std::string(texto));
    }

    const std::string& texto() const { return texto_; }
    operator std::string_view() const { return texto_; }
    bool operator==(const ClaveDeProducto&) const = default;

  private:
    explicit ClaveDeProducto(std::string texto) : texto_(std::move(texto)) {}
    std::string texto_;
};

} // namespace quenlora

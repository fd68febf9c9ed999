#pragma once
// Reading a record of this subsystem from JSON: an object whose keys name the fields (other
// keys are skipped), or an array holding exactly every field in order.

#include <array>
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "base/json.hpp"

namespace quenlora {

struct CampoJson {
    std::string_view nombre;
    bool requerido = true;
};

// `leer(i, valor)` reads field i and answers an error text or nothing. `tipo` names the
// record in the messages ("struct Tokens").
template <std::size_t N, class F>
std::expected<void, std::string> leer_campos(const Json& v, std::string_view tipo,
                                             const std::array<CampoJson, N>& campos, F&& leer) {
    if (v.is_object()) {
        std::array<bool, N> visto{};
        for (const auto& [clave, valor] : v.items()) {
            for (std::size_t i = 0; i < N; ++i) {
                if (campos[i].nombre != clave) continue;
                visto[i] = true;
                if (auto r = leer(i, valor); !r) return r;
            }
        }
        for (std::size_t i = 0; i < N; ++i)
            if (!visto[i] && campos[i].requerido)
                return std::unexpected("missing field `" + std::string(campos[i].nombre) + "`");
        return {};
    }
    if (v.is_array()) {
        if (v.size() != N)
            return std::unexpected("invalid length " + std::to_string(v.size()) + ", expected " +
                                   std::string(tipo) + " with " + std::to_string(N) + " elements");
        for (std::size_t i = 0; i < N; ++i)
            if (auto r = leer(i, v[i]); !r) return r;
        return {};
    }
    return std::unexpected("invalid type: " + std::string(json::describir_tipo(v)) + ", expected " +
                           std::string(tipo));
}

} // namespace quenlora

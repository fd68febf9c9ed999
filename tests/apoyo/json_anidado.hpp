#pragma once
// A JSON value nested far deeper than any reader admits, to show that nothing on a path
// follows it down recursively (a copy, a comparison, a dump would end the stack).

#include <cstddef>
#include <utility>

#include "base/json.hpp"

namespace quenlora::prueba {

// `niveles` arrays one inside another. Built from the inside out, so that making it needs no
// recursion either; the library destroys a value without recursion.
inline Json anidado(std::size_t niveles) {
    Json valor = Json::array();
    for (std::size_t i = 1; i < niveles; ++i) {
        Json capa = Json::array();
        capa.push_back(std::move(valor));
        valor = std::move(capa);
    }
    return valor;
}

// A tagged document whose first field is the deep value: `["ticket", [[[…]]]]`.
inline Json documento_anidado(std::size_t niveles) {
    Json documento = Json::array();
    documento.push_back("ticket");
    documento.push_back(anidado(niveles));
    return documento;
}

} // namespace quenlora::prueba

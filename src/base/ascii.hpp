#pragma once
// ASCII character classes and case, byte by byte and independent of the locale: the texts these
// read (addresses, HTTP names, keys, amounts) are defined over ASCII whatever the user's language.
//
// Each class takes a byte as a `char` of either signedness or as an `int` (a reader's `fin`
// included); no byte of 0x80 or above and no negative value belongs to any class.

#include <cstddef>
#include <string_view>

namespace quenlora::ascii {

inline constexpr int fin = -1; // the end of a text, as a value no byte can equal

constexpr bool es_minuscula(int c) {
    return c >= 'a' && c <= 'z';
}
constexpr bool es_mayuscula(int c) {
    return c >= 'A' && c <= 'Z';
}
constexpr bool es_letra(int c) {
    return es_minuscula(c) || es_mayuscula(c);
}
constexpr bool es_cifra(int c) {
    return c >= '0' && c <= '9';
}
constexpr bool es_alfanumerico(int c) {
    return es_letra(c) || es_cifra(c);
}
constexpr bool es_hex(int c) {
    return es_cifra(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// The value of a digit that `es_hex` accepts.
constexpr int valor_hex(int c) {
    return es_cifra(c) ? c - '0' : (c | 0x20) - 'a' + 10;
}

// The C0 controls and DEL.
constexpr bool es_control(int c) {
    return (c >= 0 && c < 0x20) || c == 0x7F;
}
// A C0 control or the space: what address readers drop around an address.
constexpr bool es_control_o_espacio(int c) {
    return c >= 0 && c <= 0x20;
}
// The space and the visible characters, 0x20 to 0x7E.
constexpr bool es_imprimible(int c) {
    return c >= 0x20 && c <= 0x7E;
}
// The space and the horizontal tab.
constexpr bool es_blanco(int c) {
    return c == ' ' || c == '\t';
}

constexpr char a_minuscula(char c) {
    return es_mayuscula(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `texto` starts with `prefijo`, ASCII letters compared without regard to case.
constexpr bool empieza_sin_mayusculas(std::string_view texto, std::string_view prefijo) {
    if (texto.size() < prefijo.size()) return false;
    for (std::size_t i = 0; i < prefijo.size(); ++i)
        if (a_minuscula(texto[i]) != a_minuscula(prefijo[i])) return false;
    return true;
}
constexpr bool iguales_sin_mayusculas(std::string_view a, std::string_view b) {
    return a.size() == b.size() && empieza_sin_mayusculas(a, b);
}

// `texto` without the bytes at either end for which `quitar(byte)` holds.
template <class Predicado>
constexpr std::string_view recortar(std::string_view texto, Predicado quitar) {
    while (!texto.empty() && quitar(texto.front()))
        texto.remove_prefix(1);
    while (!texto.empty() && quitar(texto.back()))
        texto.remove_suffix(1);
    return texto;
}

} // namespace quenlora::ascii

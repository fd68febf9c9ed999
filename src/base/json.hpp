#pragma once
// JSON on nlohmann-json. Every value keeps its keys in the order they were written or read,
// so answers go out with the key order the program gives them.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace quenlora {

using Json = nlohmann::ordered_json;

namespace json {

// Arrays and objects one inside another that a text may hold: far above any record of the
// program, far below what the recursive copies, comparisons and dumps of a value can take on
// any thread's stack.
inline constexpr std::size_t profundidad_maxima = 128;

enum class Repetidas {
    rechazar,    // a key that occurs twice in one object makes the text invalid
    ultima_vale, // the last occurrence wins, as a plain map would keep it
};

// Reads exactly one JSON value. White space (blank, tab, line feed, carriage return) may
// surround it; anything else before or after it, a byte-order mark or a NUL byte included, is
// an error, and so is nesting deeper than `profundidad_maxima`. Strings must be valid UTF-8.
// The error is a readable description of the first fault.
std::expected<Json, std::string> leer(std::string_view texto,
                                      Repetidas repetidas = Repetidas::rechazar);

// The first key given twice in a text: the keys of the objects from the top value down to the
// one that holds it (array elements add no step), and the key itself.
struct ClaveRepetida {
    std::vector<std::string> ruta;
    std::string clave;
    bool operator==(const ClaveRepetida&) const = default;
};
struct LeidoConRepetidas {
    Json valor; // the last occurrence of a repeated key kept
    std::optional<ClaveRepetida> repetida;
};
// Reads as `leer` does, but a repeated key is not an error here: it is reported, so that the
// reader can refuse just the part of the value that held it.
std::expected<LeidoConRepetidas, std::string> leer_senalando_repetidas(std::string_view texto);

// Compact form: no blanks, no line breaks, keys in their order.
std::string compacto(const Json& valor);

// Pretty form: two blanks per level, a blank after each colon, "[]" and "{}" when empty,
// no line break at the end.
std::string con_sangria(const Json& valor);

// Name of a value's JSON type, for error texts ("a string", "null", ...).
std::string_view describir_tipo(const Json& valor);

} // namespace json
} // namespace quenlora

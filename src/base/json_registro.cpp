/*
 * Builds the fault texts shared by every record reader, and reads one JSON value as text, flag or
 * number, answering the type fault when the value is of another kind.
 */
#include "base/json_registro.hpp"

namespace quenlora::json {

std::string tipo_invalido(const Json& valor, std::string_view esperado) {
    return "invalid type: " + std::string(describir_tipo(valor)) + ", expected " +
           std::string(esperado);
}

std::string entero_invalido(std::string_view entero, std::string_view esperado) {
    return "invalid value: integer `" + std::string(entero) + "`, expected " +
           std::string(esperado);
}

std::string campo_ausente(std::string_view nombre) {
    return "missing field `" + std::string(nombre) + "`";
}

std::string largo_invalido(std::size_t largo, std::string_view registro, std::size_t campos) {
    // "element" is singular only when `campos` is 1: largo 0, registro "Punto", campos 1 gives
    // "invalid length 0, expected struct Punto with 1 element".
    return "invalid length " + std::to_string(largo) + ", expected struct " +
           std::string(registro) + " with " + std::to_string(campos) +
           (campos == 1 ? " element" : " elements");
}

std::expected<std::string, std::string> como_texto(const Json& valor) {
    // The kind is checked first because the library's `get` throws on a value of another type.
    if (!valor.is_string()) return std::unexpected(tipo_invalido(valor, "a string"));
    return valor.get<std::string>();
}

std::expected<bool, std::string> como_bandera(const Json& valor) {
    if (!valor.is_boolean()) return std::unexpected(tipo_invalido(valor, "a boolean"));
    return valor.get<bool>();
}

std::expected<double, std::string> como_numero(const Json& valor) {
    // Integer, unsigned and float values all pass, so 3 reads as 3.0; the fault names "f64".
    if (!valor.is_number()) return std::unexpected(tipo_invalido(valor, "f64"));
    return valor.get<double>();
}

} // namespace quenlora::json

#include "nucleo/argumentos.hpp"

#include <limits>

namespace quenlora::argumentos {
namespace {

// A JSON reader keeps a non-negative integer as unsigned; a value built in the program may
// hold it as signed.
bool es_natural(const Json& v) {
    return v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0);
}

constexpr std::string_view texto_sin_vista = "la llamada no tiene vista";

std::string tipo_no_valido(const Json& v, std::string_view esperado) {
    return "invalid type: " + std::string(json::describir_tipo(v)) + ", expected " +
           std::string(esperado);
}

} // namespace

std::string orden_desconocida(std::string_view comando) {
    return "command " + std::string(comando) + " not found";
}

std::string falta_clave(std::string_view comando, std::string_view clave) {
    return "command " + std::string(comando) + " missing required key " + std::string(clave);
}

std::string no_valido(std::string_view comando, std::string_view clave, std::string_view motivo) {
    return "invalid args `" + std::string(clave) + "` for command `" + std::string(comando) +
           "`: " + std::string(motivo);
}

std::string estado_no_gestionado(std::string_view comando, std::string_view campo) {
    return "state not managed for field `" + std::string(campo) + "` on command `" +
           std::string(comando) + "`";
}

Lectura<const Json*> valor(const Llamada& llamada, std::string_view clave) {
    const Json& objeto = llamada.argumentos;
    if (!objeto.is_object()) return nullptr;
    auto it = objeto.find(clave);
    if (it == objeto.end()) return nullptr;
    return &*it;
}

std::expected<std::string, std::string> como_texto(const Json& v) {
    if (!v.is_string()) return std::unexpected(tipo_no_valido(v, "a string"));
    return v.get<std::string>();
}

std::expected<bool, std::string> como_bandera(const Json& v) {
    if (!v.is_boolean()) return std::unexpected(tipo_no_valido(v, "a boolean"));
    return v.get<bool>();
}

std::expected<double, std::string> como_numero(const Json& v) {
    if (!v.is_number()) return std::unexpected(tipo_no_valido(v, "f64"));
    return v.get<double>();
}

std::expected<std::uint64_t, std::string> como_entero(const Json& v) {
    if (es_natural(v)) return v.get<std::uint64_t>();
    if (v.is_number_integer())
        return std::unexpected("invalid value: integer `" + std::to_string(v.get<std::int64_t>()) +
                               "`, expected u64");
    return std::unexpected(tipo_no_valido(v, "u64"));
}

std::expected<std::uint8_t, std::string> como_entero_pequeno(const Json& v) {
    if (es_natural(v) && v.get<std::uint64_t>() <= std::numeric_limits<std::uint8_t>::max())
        return static_cast<std::uint8_t>(v.get<std::uint64_t>());
    if (es_natural(v))
        return std::unexpected("invalid value: integer `" + std::to_string(v.get<std::uint64_t>()) +
                               "`, expected u8");
    if (v.is_number_integer())
        return std::unexpected("invalid value: integer `" + std::to_string(v.get<std::int64_t>()) +
                               "`, expected u8");
    return std::unexpected(tipo_no_valido(v, "u8"));
}

std::expected<Json, std::string> como_objeto_o_lista(const Json& v) {
    if (!v.is_object() && !v.is_array()) return std::unexpected(tipo_no_valido(v, "a map"));
    return v;
}

Lectura<std::shared_ptr<VistaWeb>> VistaDeLaLlamada::leer(const Llamada& ll,
                                                          std::string_view) const {
    if (!ll.vista) return std::unexpected(std::string(texto_sin_vista));
    return ll.vista;
}

Lectura<std::shared_ptr<Ventana>> VentanaDeLaVista::leer(const Llamada& ll,
                                                         std::string_view) const {
    if (!ll.vista) return std::unexpected(std::string(texto_sin_vista));
    auto ventana = ll.vista->ventana();
    if (!ventana) return std::unexpected(ventana.error());
    return *ventana;
}

} // namespace quenlora::argumentos

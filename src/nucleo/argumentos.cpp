/*
 * Builds the shell's rejection texts and the lookup behind every argument reader. The scalar
 * readers forward to the JSON reader's conversions. The view and window readers fail with one
 * fixed text when the call carries no web view.
 */
#include "nucleo/argumentos.hpp"

#include "base/json_registro.hpp"

namespace quenlora::argumentos {
namespace {

constexpr std::string_view texto_sin_vista = "la llamada no tiene vista";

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
    // A key given twice is reported only when the argument that holds it is read; the call's other
    // arguments still read normally.
    if (llamada.repetida && llamada.repetida->argumento == clave)
        return std::unexpected(no_valido(llamada.comando, clave, llamada.repetida->descripcion));
    const Json& objeto = llamada.argumentos;
    // Arguments that are not an object read as absent, so a required argument then fails with the
    // missing-key text rather than a type error.
    if (!objeto.is_object()) return nullptr;
    auto it = objeto.find(clave);
    if (it == objeto.end()) return nullptr;
    return &*it;
}

std::expected<std::string, std::string> como_texto(const Json& v) {
    return json::como_texto(v);
}

std::expected<bool, std::string> como_bandera(const Json& v) {
    return json::como_bandera(v);
}

std::expected<double, std::string> como_numero(const Json& v) {
    return json::como_numero(v);
}

std::expected<std::uint64_t, std::string> como_entero(const Json& v) {
    return json::como_natural<std::uint64_t>(v);
}

std::expected<std::uint8_t, std::string> como_entero_pequeno(const Json& v) {
    return json::como_natural<std::uint8_t>(v);
}

std::expected<std::reference_wrapper<const Json>, std::string> como_objeto_o_lista(const Json& v) {
    // Arrays pass as well, although the error text names only a map.
    if (!v.is_object() && !v.is_array()) return std::unexpected(json::tipo_invalido(v, "a map"));
    return std::cref(v);
}

Lectura<std::shared_ptr<VistaWeb>> VistaDeLaLlamada::leer(const Llamada& ll,
                                                          std::string_view) const {
    if (!ll.vista) return std::unexpected(std::string(texto_sin_vista));
    return ll.vista;
}

Lectura<std::shared_ptr<Ventana>> VentanaDeLaVista::leer(const Llamada& ll,
                                                         std::string_view) const {
    if (!ll.vista) return std::unexpected(std::string(texto_sin_vista));
    // The window lookup's own error is passed on unchanged as the rejection text.
    auto ventana = ll.vista->ventana();
    if (!ventana) return std::unexpected(ventana.error());
    return *ventana;
}

} // namespace quenlora::argumentos

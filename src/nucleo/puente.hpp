#pragma once
// The command bridge between a page and the program, whatever the platform. A page's call is
// taken only when it carries its view's secret (so it comes from the view's top document), then
// passes the permission grants with the view's window label and the address of its committed
// document, and only then reaches the dispatcher, for an own command or a shell plugin command
// alike. Every call is answered once, in an envelope the page's bridge script opens.

#include <expected>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "plataforma/aplicacion.hpp"
#include "plataforma/llamada.hpp"

namespace quenlora::puente {

// One call as the bridge script posts it: {"secreto", "comando", "argumentos"}.
struct Mensaje {
    std::string secreto;
    std::string comando;
    Json argumentos;
    std::optional<ArgumentoConClaveRepetida> repetida;
};

// The error is the text with which the call is rejected. A key given twice refuses the whole
// message, unless it sits inside the arguments: then the argument that holds it is refused by
// its reader, with the invalid-arguments text that names it and the command.
std::expected<Mensaje, std::string> leer_mensaje(std::string_view texto);

// Compares in time that does not depend on where the texts differ.
bool mismo_secreto(std::string_view esperado, std::string_view recibido);

// A fresh secret for one web view: 32 random bytes, URL-safe Base64.
std::string nuevo_secreto();

// A JSON value as ASCII-only text, so that no character can end a script literal early;
// invalid UTF-8 becomes U+FFFD instead of failing.
std::string en_ascii(const Json& valor);

// A page script from its template: each `"@MARCA@"` of `valores`, quotes included, becomes the
// value as a JSON string literal in ASCII, in the order given, so no value can end its literal
// and change the script.
struct ValorDePlantilla {
    std::string_view marca; // "@MARCA@", without the quotes
    std::string_view valor;
};
std::string rellenar_plantilla(std::string_view plantilla,
                               std::initializer_list<ValorDePlantilla> valores);

// The text the page receives: {"ok": value} or {"error": value}, ASCII only.
std::string sobre(const Resultado& resultado);

inline constexpr std::string_view texto_fuera_del_documento_principal =
    "la llamada no viene del documento principal de la vista";

// The largest message the bridge reads, in bytes of its text: far above any command's
// arguments, and small enough that reading it costs a few milliseconds.
inline constexpr std::size_t maximo_mensaje = std::size_t{1024} * 1024;
inline constexpr std::string_view texto_mensaje_grande = "mensaje del puente demasiado grande";

// A message posted by the page of `vista`, on the main thread. Answers `respuesta` exactly
// once: at once when the call is refused, otherwise as the command does.
void recibir(Aplicacion& app, std::shared_ptr<VistaWeb> vista, std::string_view texto,
             Respuesta respuesta);

} // namespace quenlora::puente

#pragma once
// The command bridge between a page and the program, whatever the platform. The platform hands
// over only the calls of a view's top document, as texts; each carries the document that sent
// it, taken on the main thread as the call arrives, is read off the main thread, in the order
// its view sent it, then passes the permission grants with the view's window label and the
// address of that document, and only then reaches the dispatcher on the main thread, for an own
// command or a shell plugin command alike. A call whose document the view has left by then
// (it committed another one, or closed) is refused unrun. Every call is answered once, in an
// envelope the page's bridge script opens; an answer for a document that is gone is dropped.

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

// One call as the bridge script posts it: {"comando", "argumentos"}.
struct Mensaje {
    std::string comando;
    Json argumentos;
    std::optional<ArgumentoConClaveRepetida> repetida;
};

// The error is the text with which the call is rejected. A key given twice refuses the whole
// message, unless it sits inside the arguments: then the argument that holds it is refused by
// its reader, with the invalid-arguments text that names it and the command.
std::expected<Mensaje, std::string> leer_mensaje(std::string_view texto);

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

// The largest message the bridge reads, in bytes of its text: far above any command's
// arguments, and small enough that reading it costs a few milliseconds.
inline constexpr std::size_t maximo_mensaje = std::size_t{1024} * 1024;
inline constexpr std::string_view texto_mensaje_grande = "mensaje del puente demasiado grande";
// A view whose calls pile up faster than they are read gets this for the ones past the bound.
inline constexpr std::string_view texto_puente_saturado = "demasiadas llamadas del puente a la vez";

// A message of the top document of `vista`, on the main thread, which it leaves at once: the
// call belongs to the document the view holds now; the text is read on the bridge's own
// reader thread, which serves the views with waiting calls in turn, so a view that floods the
// bridge delays only its own calls. Answers `respuesta` exactly once while that document is
// the view's: when the call is refused, otherwise as the command does.
void recibir(Aplicacion& app, std::shared_ptr<VistaWeb> vista, std::string texto,
             Respuesta respuesta);

} // namespace quenlora::puente

#pragma once
// The WebKit wiring of the command bridge: a message a page posted to the script message
// handler goes to the program's bridge, and its answer comes back to the page's pending
// promise on the main thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

namespace quenlora::escritorio {

class AplicacionGtk;
class VistaWebGtk;

// What a message posted to one of a view's handlers is, judged inside the script engine (the
// secret compared, the length of one text member taken), so that a message of a frame, or one
// of any size, costs no copy and no reading: `propio` when it is an object holding the view's
// `secreto` and, under `campo`, a text of at most `maximo` UTF-16 units.
enum class Sobre : std::uint8_t { propio, ajeno, grande };
Sobre juzgar_sobre(JSCValue* mensaje, const std::string& secreto, std::string_view campo,
                   std::size_t maximo);
// The text under `campo` of a message judged `propio`, as UTF-8; none when it is longer than
// `maximo_bytes`.
std::optional<std::string> texto_del_sobre(JSCValue* mensaje, std::string_view campo,
                                           std::size_t maximo_bytes);

// A message posted by the page of `vista`, on the main thread.
void recibir_mensaje(AplicacionGtk& app, VistaWebGtk& vista, JSCValue* mensaje,
                     WebKitScriptMessageReply* respuesta);

} // namespace quenlora::escritorio

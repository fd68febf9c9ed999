#pragma once
// The WebKit wiring of the command bridge: a call that the program's script world posted to its
// script message handler goes to the program's bridge, and its answer comes back to that
// script's pending promise on the main thread.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

namespace quenlora::escritorio {

class AplicacionGtk;
class VistaWebGtk;

// The text of a message the program's own script posted to one of a view's handlers, as UTF-8;
// none when it is no text or longer than `maximo_bytes`. The program's scripts post texts
// alone, so nothing else is ever decoded.
std::optional<std::string> texto_del_mensaje(JSCValue* mensaje, std::size_t maximo_bytes);

// A call of the top document of `vista`, posted by the program's own script, on the main
// thread.
void recibir_mensaje(AplicacionGtk& app, VistaWebGtk& vista, JSCValue* mensaje,
                     WebKitScriptMessageReply* respuesta);

} // namespace quenlora::escritorio

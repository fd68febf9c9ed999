#pragma once
// The WebKit wiring of the command bridge: a message a page posted to the script message
// handler goes to the program's bridge, and its answer comes back to the page's pending
// promise on the main thread.

#include <webkit2/webkit2.h>

namespace quenlora::escritorio {

class AplicacionGtk;
class VistaWebGtk;

// A message posted by the page of `vista`, on the main thread.
void recibir_mensaje(AplicacionGtk& app, VistaWebGtk& vista, JSCValue* mensaje,
                     WebKitScriptMessageReply* respuesta);

} // namespace quenlora::escritorio

#pragma once
// The command bridge on the shell's side. A page's call is taken only when it carries its
// view's secret (so it comes from the view's top document), then passes the permission
// grants with the view's window label, its own label and its committed address, and only
// then reaches the dispatcher or the shell's plugin commands. Every call is answered once.

#include <webkit2/webkit2.h>

namespace quenlora::escritorio {

class AplicacionGtk;
class VistaWebGtk;

// A message posted by the page of `vista`, on the main thread.
void recibir_mensaje(AplicacionGtk& app, VistaWebGtk& vista, JSCValue* mensaje,
                     WebKitScriptMessageReply* respuesta);

} // namespace quenlora::escritorio

#pragma once
// The internal scheme on WebKit: requests of the internal asset origin are answered by the
// pure asset handler, registered with the context as secure and CORS-enabled so that the
// interface's ES modules, dynamic imports and web storage work and its policy header applies.

#include <functional>
#include <string_view>

#include <webkit2/webkit2.h>

#include "contexto/esquema.hpp"

namespace quenlora::escritorio {

// Answers one request, given its full URL.
using Servidor = std::function<recursos::Respuesta(std::string_view url)>;

// Registers `esquema` on the context, secure and CORS-enabled, answered by `servidor` on the
// main thread.
void registrar_esquema(WebKitWebContext* contexto, std::string_view esquema, Servidor servidor);

// The internal scheme, answered from `tabla` (which lives for the whole run); its notes go to
// the diagnostic log.
void registrar_esquema_interno(WebKitWebContext* contexto, const recursos::Tabla& tabla);

} // namespace quenlora::escritorio

#pragma once
// The program's internal scheme and page object for the bare WebKitGTK windows that are the floors:
// the pages of an asset table served with their headers, registered as secure and CORS-enabled as
// the program registers it.

#include <webkit2/webkit2.h>

#include "contexto/esquema.hpp"

namespace quenlora::banco {

void registrar_esquema(WebKitWebContext* contexto, const recursos::Tabla& tabla);

// The same scheme answering every address with the empty page (pagina_vacia.hpp): WebKit's own
// floor for painting a first page.
void registrar_esquema_con_pagina_vacia(WebKitWebContext* contexto);

// A content manager with the least page object (ventana_desnuda.js) at the start of every top
// document, whose calls `contestar` answers ("script-message-with-reply-received::desnuda").
WebKitUserContentManager* contenido_con_objeto_minimo(GCallback contestar);

} // namespace quenlora::banco

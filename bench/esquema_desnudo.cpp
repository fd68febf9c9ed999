/*
 * Registers the program's internal scheme on a WebKit context and marks it secure and
 * CORS-enabled. The scheme either answers each request from an asset table through
 * `recursos::responder` with the internal origin, or returns the empty page for every address.
 * `entregar` turns a `recursos::Respuesta` into a WebKit scheme response carrying its headers and
 * content type. `contenido_con_objeto_minimo` builds a content manager that injects the
 * bare-window script into each top frame at document start. It sends that script's "desnuda"
 * messages to the caller's callback.
 */
#include "esquema_desnudo.hpp"

#include <string>

#include <libsoup/soup.h>

#include "contexto/configuracion.hpp"
#include "pagina_vacia.hpp"

namespace quenlora::banco {

extern const std::string_view script_de_la_ventana_desnuda;

namespace {

// The body is wrapped in `GBytes` behind a memory stream whose length is given explicitly.
// Content-Type is copied from the header list into WebKit's own content-type field as well. The
// local references are dropped once the request has been finished.
void entregar(WebKitURISchemeRequest* peticion, const recursos::Respuesta& r) {
    GBytes* bytes = g_bytes_new(r.cuerpo.data(), r.cuerpo.size());
    GInputStream* flujo = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* respuesta =
        webkit_uri_scheme_response_new(flujo, static_cast<gint64>(r.cuerpo.size()));
    SoupMessageHeaders* cabeceras = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [nombre, valor] : r.cabeceras)
        soup_message_headers_append(cabeceras, nombre.c_str(), valor.c_str());
    if (auto tipo = r.cabecera("Content-Type"))
        webkit_uri_scheme_response_set_content_type(respuesta, std::string(*tipo).c_str());
    webkit_uri_scheme_response_set_http_headers(respuesta, cabeceras);
    webkit_uri_scheme_request_finish_with_response(peticion, respuesta);
    g_object_unref(respuesta);
    g_object_unref(flujo);
    g_bytes_unref(bytes);
}

// `datos` is the table pointer given at registration. Nothing copies the table, so it must outlive
// the context.
void servir(WebKitURISchemeRequest* peticion, void* datos) {
    const auto& tabla = *static_cast<const recursos::Tabla*>(datos);
    entregar(peticion, recursos::responder(tabla, webkit_uri_scheme_request_get_uri(peticion),
                                           configuracion::origen_interno));
}

void servir_pagina_vacia(WebKitURISchemeRequest* peticion, void*) {
    recursos::Respuesta r;
    r.cabeceras = {{"Content-Type", "text/html"}};
    r.cuerpo = std::string(pagina_vacia);
    entregar(peticion, r);
}

// The destroy-notify is null, so nothing frees `datos` when the scheme goes away.
void registrar(WebKitWebContext* contexto, WebKitURISchemeRequestCallback servidor, void* datos) {
    const std::string esquema(configuracion::esquema_interno);
    webkit_web_context_register_uri_scheme(contexto, esquema.c_str(), servidor, datos, nullptr);
    WebKitSecurityManager* seguridad = webkit_web_context_get_security_manager(contexto);
    webkit_security_manager_register_uri_scheme_as_secure(seguridad, esquema.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(seguridad, esquema.c_str());
}

} // namespace

void registrar_esquema(WebKitWebContext* contexto, const recursos::Tabla& tabla) {
    // The cast only fits the `void*` user-data parameter; `servir` reads the table back as const.
    registrar(contexto, servir, const_cast<recursos::Tabla*>(&tabla));
}

void registrar_esquema_con_pagina_vacia(WebKitWebContext* contexto) {
    registrar(contexto, servir_pagina_vacia, nullptr);
}

// The caller owns the new content manager. The script is unreferenced right after it is added. The
// handler name "desnuda" must match the signal detail connected below. The callback gets no user
// data.
WebKitUserContentManager* contenido_con_objeto_minimo(GCallback contestar) {
    WebKitUserContentManager* contenido = webkit_user_content_manager_new();
    const std::string codigo(script_de_la_ventana_desnuda);
    WebKitUserScript* script =
        webkit_user_script_new(codigo.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(contenido, script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler_with_reply(contenido, "desnuda",
                                                                           nullptr);
    g_signal_connect(contenido, "script-message-with-reply-received::desnuda", contestar, nullptr);
    return contenido;
}

} // namespace quenlora::banco

/*
 * Connects WebKit's custom scheme requests to a Servidor callback. Registration stores a heap copy
 * of the callback as the scheme's user data, freed by WebKit's destroy function, and marks the
 * scheme secure and CORS-enabled. Each request is answered at once: the callback gets the full
 * URL, and its Respuesta becomes a WebKit response carrying its status, content type and every
 * header.
 */
#include "plataforma/linux/esquema_interno.hpp"

#include <string>

#include <libsoup/soup.h>

#include "contexto/configuracion.hpp"
#include "plataforma/linux/diagnostico.hpp"

namespace quenlora::escritorio {
namespace {

void responder_peticion(WebKitURISchemeRequest* peticion, void* datos) {
    const auto& servidor = *static_cast<const Servidor*>(datos);
    recursos::Respuesta respuesta = servidor(webkit_uri_scheme_request_get_uri(peticion));

    // The body moves to the heap and GBytes wraps its bytes without a copy. The free function
    // deletes the string only when the last reference to the bytes goes, which may be after this
    // function returns.
    auto* cuerpo = new std::string(std::move(respuesta.cuerpo));
    GBytes* bytes = g_bytes_new_with_free_func(
        cuerpo->data(), cuerpo->size(), [](void* c) { delete static_cast<std::string*>(c); },
        cuerpo);
    GInputStream* flujo = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* r =
        webkit_uri_scheme_response_new(flujo, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(r, static_cast<guint>(respuesta.estado), nullptr);
    if (auto tipo = respuesta.cabecera("Content-Type"))
        webkit_uri_scheme_response_set_content_type(r, std::string(*tipo).c_str());
    SoupMessageHeaders* cabeceras = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [nombre, valor] : respuesta.cabeceras)
        soup_message_headers_append(cabeceras, nombre.c_str(), valor.c_str());
    webkit_uri_scheme_response_set_http_headers(r, cabeceras);
    webkit_uri_scheme_request_finish_with_response(peticion, r);
    // This function drops its own references here; the body string lives on until the last holder
    // of the bytes lets go.
    g_object_unref(r);
    g_object_unref(flujo);
    g_bytes_unref(bytes);
}

} // namespace

void registrar_esquema(WebKitWebContext* contexto, std::string_view esquema, Servidor servidor) {
    const std::string nombre(esquema);
    webkit_web_context_register_uri_scheme(contexto, nombre.c_str(), &responder_peticion,
                                           new Servidor(std::move(servidor)),
                                           [](void* s) { delete static_cast<Servidor*>(s); });
    WebKitSecurityManager* seguridad = webkit_web_context_get_security_manager(contexto);
    webkit_security_manager_register_uri_scheme_as_secure(seguridad, nombre.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(seguridad, nombre.c_str());
}

void registrar_esquema_interno(WebKitWebContext* contexto, const recursos::Tabla& tabla) {
    // The table is captured by reference, so the callback kept by the context relies on it
    // outliving the context.
    registrar_esquema(contexto, configuracion::esquema_interno, [&tabla](std::string_view url) {
        // Only the program's own windows load these pages, so the requesting origin is the
        // internal one.
        return recursos::responder(
            tabla, url, configuracion::origen_interno, [](recursos::Nivel nivel, auto texto) {
                // Error notes become critical messages. Every other level is logged as debug,
                // which shows only when G_MESSAGES_DEBUG names the domain.
                anotar_diagnostico(nivel == recursos::Nivel::error ? G_LOG_LEVEL_CRITICAL
                                                                   : G_LOG_LEVEL_DEBUG,
                                   texto);
            });
    });
}

} // namespace quenlora::escritorio

// A bare WebKitGTK window: the floor that the program's start-up is measured against. It shows
// the same interface from the same asset table on the same kind of scheme, with the least a
// page object can be, and answers "ajustes_leer" by reading the settings file as the program
// does; every other call gets null. No single instance, tray, grants, runtime or dispatcher.
// With "--vacia" the scheme answers every address with an empty page instead: the floor of
// WebKit itself, for the first screen.

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include "contexto/configuracion.hpp"
#include "contexto/esquema.hpp"
#include "pagina_vacia.hpp"

namespace quenlora::recursos {
const Tabla& tabla_de_la_interfaz();
} // namespace quenlora::recursos

namespace quenlora::banco {
extern const std::string_view script_de_la_ventana_desnuda;
} // namespace quenlora::banco

namespace {

quenlora::recursos::Respuesta pagina_vacia() {
    quenlora::recursos::Respuesta r;
    r.cabeceras = {{"Content-Type", "text/html"}};
    r.cuerpo = std::string(quenlora::banco::pagina_vacia);
    return r;
}

void servir(WebKitURISchemeRequest* peticion, void* vacia) {
    auto r = vacia != nullptr
                 ? pagina_vacia()
                 : quenlora::recursos::responder(quenlora::recursos::tabla_de_la_interfaz(),
                                                 webkit_uri_scheme_request_get_uri(peticion),
                                                 quenlora::configuracion::origen_interno);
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

std::string ajustes() {
    const char* home = std::getenv("HOME");
    std::ifstream archivo(std::string(home != nullptr ? home : "") + "/.config/" +
                          std::string(quenlora::configuracion::identificador) + "/ajustes.json");
    std::stringstream texto;
    texto << archivo.rdbuf();
    return texto.str().empty() ? "{}" : texto.str();
}

gboolean contestar(WebKitUserContentManager*, JSCValue* mensaje, WebKitScriptMessageReply* r,
                   void*) {
    char* texto = jsc_value_to_string(mensaje);
    const bool lee_ajustes = std::string(texto).find("\"ajustes_leer\"") != std::string::npos;
    g_free(texto);
    JSCValue* valor = jsc_value_new_string(jsc_value_get_context(mensaje),
                                           lee_ajustes ? ajustes().c_str() : "null");
    webkit_script_message_reply_return_value(r, valor);
    g_object_unref(valor);
    return TRUE;
}

} // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    const bool vacia = argc > 1 && std::string_view(argv[1]) == "--vacia";
    WebKitWebContext* contexto = webkit_web_context_get_default();
    const std::string esquema(quenlora::configuracion::esquema_interno);
    webkit_web_context_register_uri_scheme(contexto, esquema.c_str(), servir,
                                           vacia ? GINT_TO_POINTER(1) : nullptr, nullptr);
    WebKitSecurityManager* seguridad = webkit_web_context_get_security_manager(contexto);
    webkit_security_manager_register_uri_scheme_as_secure(seguridad, esquema.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(seguridad, esquema.c_str());

    WebKitUserContentManager* contenido = webkit_user_content_manager_new();
    const std::string codigo(quenlora::banco::script_de_la_ventana_desnuda);
    WebKitUserScript* script =
        webkit_user_script_new(codigo.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(contenido, script);
    webkit_user_content_manager_register_script_message_handler_with_reply(contenido, "desnuda",
                                                                           nullptr);
    g_signal_connect(contenido, "script-message-with-reply-received::desnuda",
                     G_CALLBACK(contestar), nullptr);

    GtkWidget* ventana = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(ventana),
                                quenlora::configuracion::ventana_principal.ancho,
                                quenlora::configuracion::ventana_principal.alto);
    g_signal_connect(ventana, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    GtkWidget* vista = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", contexto,
                                               "user-content-manager", contenido, nullptr));
    gtk_container_add(GTK_CONTAINER(ventana), vista);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(vista),
                             std::string(quenlora::configuracion::ventana_principal.url).c_str());
    gtk_widget_show_all(ventana);
    gtk_main();
    return 0;
}

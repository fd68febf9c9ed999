// A bare WebKitGTK window: the floor that the program's start-up is measured against. It shows
// the same interface from the same asset table on the same kind of scheme, with the least a
// page object can be, and answers "ajustes_leer" by reading the settings file as the program
// does; every other call gets null. No single instance, tray, grants, runtime or dispatcher.
// With "--dentro" it answers "sesion_actual" with a person, so its first screen is the home
// panel. With "--vacia" the scheme answers every address with an empty page instead: the floor
// of WebKit itself, for the first screens.

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <webkit2/webkit2.h>

#include "contexto/configuracion.hpp"
#include "contexto/esquema.hpp"
#include "esquema_desnudo.hpp"

namespace quenlora::recursos {
const Tabla& tabla_de_la_interfaz();
} // namespace quenlora::recursos

namespace {

std::string ajustes() {
    const char* home = std::getenv("HOME");
    std::ifstream archivo(std::string(home != nullptr ? home : "") + "/.config/" +
                          std::string(quenlora::configuracion::identificador) + "/ajustes.json");
    std::stringstream texto;
    texto << archivo.rdbuf();
    return texto.str().empty() ? "{}" : texto.str();
}

constexpr const char* persona = R"({"email":"ana@quenlora.example","nombre":"Ana Prueba"})";

gboolean responder(JSCValue* mensaje, WebKitScriptMessageReply* r, bool dentro) {
    char* texto = jsc_value_to_string(mensaje);
    const std::string orden(texto);
    g_free(texto);
    std::string respuesta = "null";
    if (orden.find("\"ajustes_leer\"") != std::string::npos)
        respuesta = ajustes();
    else if (dentro && orden.find("\"sesion_actual\"") != std::string::npos)
        respuesta = persona;
    JSCValue* valor = jsc_value_new_string(jsc_value_get_context(mensaje), respuesta.c_str());
    webkit_script_message_reply_return_value(r, valor);
    g_object_unref(valor);
    return TRUE;
}

gboolean contestar(WebKitUserContentManager*, JSCValue* mensaje, WebKitScriptMessageReply* r,
                   void*) {
    return responder(mensaje, r, false);
}

gboolean contestar_dentro(WebKitUserContentManager*, JSCValue* mensaje, WebKitScriptMessageReply* r,
                          void*) {
    return responder(mensaje, r, true);
}

} // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    const bool vacia = argc > 1 && std::string_view(argv[1]) == "--vacia";
    const bool dentro = argc > 1 && std::string_view(argv[1]) == "--dentro";
    WebKitWebContext* contexto = webkit_web_context_get_default();
    if (vacia)
        quenlora::banco::registrar_esquema_con_pagina_vacia(contexto);
    else
        quenlora::banco::registrar_esquema(contexto, quenlora::recursos::tabla_de_la_interfaz());

    WebKitUserContentManager* contenido = quenlora::banco::contenido_con_objeto_minimo(
        dentro ? G_CALLBACK(contestar_dentro) : G_CALLBACK(contestar));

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

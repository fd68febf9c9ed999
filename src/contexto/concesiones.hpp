#pragma once
// The permission grants: which page may call which command. Every call a page makes through the
// command bridge, to an own command or to a plugin command of the shell, is admitted here first;
// anything no grant names is refused. The grants are fixed when the program is built.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace quenlora::concesiones {

// The plugin commands of our shell that pages use, keyed "plugin:<plugin>|<command>".
namespace plugin {
inline constexpr std::string_view nombre_de_la_app = "plugin:app|name";
inline constexpr std::string_view version_de_la_app = "plugin:app|version";
inline constexpr std::string_view escuchar_evento = "plugin:event|listen";
inline constexpr std::string_view dejar_de_escuchar = "plugin:event|unlisten";
inline constexpr std::string_view fijar_tema_de_ventana = "plugin:window|set_theme";
inline constexpr std::string_view ocultar_ventana = "plugin:window|hide";
inline constexpr std::string_view fijar_zoom_de_vista = "plugin:webview|set_webview_zoom";
inline constexpr std::string_view abrir_url = "plugin:opener|open_url";
inline constexpr std::string_view mostrar_en_carpeta = "plugin:opener|reveal_item_in_dir";
inline constexpr std::string_view arquitectura = "plugin:os|arch";
inline constexpr std::string_view extension_de_ejecutables = "plugin:os|exe_extension";
inline constexpr std::string_view familia_del_sistema = "plugin:os|family";
inline constexpr std::string_view idioma_del_sistema = "plugin:os|locale";
inline constexpr std::string_view tipo_de_sistema = "plugin:os|os_type";
inline constexpr std::string_view plataforma = "plugin:os|platform";
inline constexpr std::string_view version_del_sistema = "plugin:os|version";
inline constexpr std::string_view reiniciar = "plugin:process|restart";
inline constexpr std::string_view buscar_actualizacion = "plugin:updater|check";
inline constexpr std::string_view descargar_actualizacion = "plugin:updater|download";
inline constexpr std::string_view instalar_actualizacion = "plugin:updater|install";
} // namespace plugin

// The three grant sets.
enum Conjunto : unsigned {
    principal = 1u << 0,   // the embedded interface in the window "main"
    calculadora = 1u << 1, // the embedded interface in the window "calculadora"
    caja = 1u << 2,        // the invoicing product's till page, in the window "main"
};

struct Concesion {
    std::string_view clave;
    unsigned conjuntos; // a union of Conjunto
};

// The allowed-command table: the own commands in name order, then the plugin commands.
// There is no denied table: a call is refused only because no grant admits it.
std::vector<Concesion> permitidos();

// Where a call comes from, decided by the calling web view's current URL.
struct Origen {
    bool local = false; // the page is the embedded interface
    std::string url;    // the current URL, kept for remote pages
};

// The embedded interface: a URL on the internal asset origin.
bool es_local(std::string_view url);
Origen origen_de(std::string_view url_actual);

// The till page: https on the invoicing product's host (default port), path "/tpv" or below
// "/tpv/", any query and fragment.
bool es_pagina_de_caja(std::string_view url);

// "Command {} not allowed by ACL" with the key as the page sent it.
std::string texto_de_rechazo(std::string_view clave);

// Admits or refuses one call: the command key as sent, the window label of the calling web view
// and the call's origin.
std::expected<void, std::string> admitir(std::string_view clave, std::string_view ventana,
                                         const Origen& origen);

// The opener's global scope: the URL command opens only mailto:, tel:, http:// and https://
// addresses.
bool admitida_por_el_abridor(std::string_view url);

} // namespace quenlora::concesiones

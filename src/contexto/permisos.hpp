#pragma once
// The permission manifest of the program's own commands: for every command one permission that
// allows it and one that denies it. Grants name own commands through these identifiers.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quenlora::permisos {

// Every command the dispatcher answers, in manifest order. A command added to the dispatcher
// goes here too, and a page can call it only once a grant names it.
inline constexpr std::array<std::string_view, 47> comandos_propios = {
    "abrir_cajon",          "abrir_documento",       "abrir_producto",    "ajustes_guardar",
    "ajustes_leer",         "anotar_registro",       "atras_producto",    "aviso_de_sesion",
    "bloqueo_estado",       "cancelar_login",        "catalogo_publico",  "cerrar_producto",
    "cerrar_sesion",        "correo_no_leidos",      "desbloquear",       "documentos_recientes",
    "elegir_impresora",     "enfocar_producto",      "enlace_pendiente",  "entrar_quiosco",
    "estado_app",           "fijar_bloqueo",         "fijar_columnas",    "imprimir_documento",
    "listar_impresoras",    "login_quenlora",        "modo_tpv_estado",   "modo_tpv_fijar",
    "mostrar_calculadora",  "mostrar_descarga",      "mostrar_documento", "mover_producto",
    "ocultar_producto",     "portapapeles_escribir", "portapapeles_leer", "productos_de_la_persona",
    "quiosco_aplicar",      "recargar_producto",     "salir_modo_tpv",    "salir_quiosco",
    "sesion_actual",        "soluciones_publicas",   "ultimo_producto",   "ver_catalogo_en_la_web",
    "window_backdrop_kind", "window_set_backdrop",   "zoom_producto",
};

// The key under which the manifest sits beside those of the shell and its plugins.
inline constexpr std::string_view clave_del_manifiesto = "__app-acl__";

// One permission: no version, description, scope or platform list.
struct Permiso {
    std::string identificador;
    std::vector<std::string> permitidos;
    std::vector<std::string> denegados;
    friend bool operator==(const Permiso&, const Permiso&) = default;
};

// "allow-" or "deny-" followed by the command's name with every "_" replaced by "-".
std::string identificador(std::string_view prefijo, std::string_view comando);

// The 94 permissions: the 47 "allow-" ones in command order, then the 47 "deny-" ones.
std::vector<Permiso> manifiesto_propio();

} // namespace quenlora::permisos

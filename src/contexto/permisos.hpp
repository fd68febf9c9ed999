#pragma once
// The program's own commands, by name. A page can call one only once a grant names it.

#include <array>
#include <string_view>

namespace quenlora::permisos {

// Every command the dispatcher answers, sorted by name. A command added to the dispatcher goes
// here too.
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

} // namespace quenlora::permisos

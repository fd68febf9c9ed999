#include "contexto/concesiones.hpp"

#include <span>

#include "base/url.hpp"
#include "contexto/configuracion.hpp"

namespace quenlora::concesiones {
namespace {

constexpr std::string_view ventana_principal = configuracion::etiqueta_principal;
constexpr std::string_view ventana_calculadora = configuracion::etiqueta_calculadora;

constexpr unsigned ambas = principal | calculadora;

// Every command of the program's own table, in name order, with the pages that may call it (a
// test compares these names with the table's rows). The calculator page calls what it needs and
// the shared theme handling. The till commands each also check their caller themselves; the
// register-mode commands that the interface's settings use are not among them: the till page may
// not switch register mode.
constexpr Concesion de_los_comandos[] = {
    {"abrir_cajon", principal | caja},
    {"abrir_documento", principal},
    {"abrir_producto", principal},
    {"ajustes_guardar", principal},
    {"ajustes_leer", ambas},
    {"anotar_registro", principal},
    {"atras_producto", principal},
    {"aviso_de_sesion", principal},
    {"bloqueo_estado", principal},
    {"cancelar_login", principal},
    {"catalogo_publico", principal},
    {"cerrar_producto", principal},
    {"cerrar_sesion", principal},
    {"correo_no_leidos", principal},
    {"desbloquear", principal},
    {"documentos_recientes", principal},
    {"elegir_impresora", principal | caja},
    {"enfocar_producto", ambas},
    {"enlace_pendiente", principal},
    {"entrar_quiosco", principal | caja},
    {"estado_app", principal | caja},
    {"fijar_bloqueo", principal},
    {"fijar_columnas", principal | caja},
    {"imprimir_documento", principal | caja},
    {"listar_impresoras", principal | caja},
    {"login_quenlora", principal},
    {"modo_tpv_estado", principal},
    {"modo_tpv_fijar", principal},
    {"mostrar_calculadora", principal},
    {"mostrar_descarga", principal},
    {"mostrar_documento", principal},
    {"mover_producto", principal},
    {"ocultar_producto", principal},
    {"portapapeles_escribir", ambas},
    {"portapapeles_leer", principal},
    {"productos_de_la_persona", principal},
    {"quiosco_aplicar", principal},
    {"recargar_producto", principal},
    {"salir_modo_tpv", principal | caja},
    {"salir_quiosco", principal | caja},
    {"sesion_actual", principal},
    {"soluciones_publicas", principal},
    {"ultimo_producto", principal},
    {"ver_catalogo_en_la_web", principal},
    {"window_backdrop_kind", ambas},
    {"window_set_backdrop", ambas},
    {"zoom_producto", principal},
};

// Remote pages get no plugin command; the calculator page hides its own window, which the main
// window's page may not.
constexpr Concesion de_plugins[] = {
    {plugin::nombre_de_la_app, ambas},
    {plugin::version_de_la_app, ambas},
    {plugin::escuchar_evento, ambas},
    {plugin::dejar_de_escuchar, ambas},
    {plugin::fijar_tema_de_ventana, ambas},
    {plugin::ocultar_ventana, calculadora},
    {plugin::fijar_zoom_de_vista, principal},
    {plugin::abrir_url, principal},
    {plugin::mostrar_en_carpeta, principal},
    {plugin::arquitectura, principal},
    {plugin::extension_de_ejecutables, principal},
    {plugin::familia_del_sistema, principal},
    {plugin::idioma_del_sistema, principal},
    {plugin::tipo_de_sistema, principal},
    {plugin::plataforma, principal},
    {plugin::version_del_sistema, principal},
    {plugin::reiniciar, principal},
    {plugin::buscar_actualizacion, principal},
    {plugin::descargar_actualizacion, principal},
    {plugin::instalar_actualizacion, principal},
};

// The grant sets of a key; 0 for a key that is in no table.
unsigned conjuntos_de(std::string_view clave) {
    for (std::span<const Concesion> tabla :
         {std::span<const Concesion>(de_los_comandos), std::span<const Concesion>(de_plugins)})
        for (const Concesion& c : tabla)
            if (c.clave == clave) return c.conjuntos;
    return 0;
}

} // namespace

std::vector<Concesion> permitidos() {
    std::vector<Concesion> tabla(std::begin(de_los_comandos), std::end(de_los_comandos));
    tabla.insert(tabla.end(), std::begin(de_plugins), std::end(de_plugins));
    return tabla;
}

bool es_local(std::string_view url) {
    if (!url.starts_with(configuracion::origen_interno)) return false;
    url.remove_prefix(configuracion::origen_interno.size());
    return url.empty() || url.front() == '/' || url.front() == '?' || url.front() == '#';
}

Origen origen_de(std::string_view url_actual) {
    return {es_local(url_actual), std::string(url_actual)};
}

bool es_pagina_de_caja(std::string_view texto) {
    const auto leida = url::analizar(texto);
    if (!leida) return false;
    if (leida->esquema() != "https" || leida->numero_puerto().has_value() ||
        leida->nombre_host() != configuracion::host_facturacion)
        return false;
    const std::string ruta = leida->ruta();
    return ruta == "/tpv" || ruta.starts_with("/tpv/");
}

std::string texto_de_rechazo(std::string_view clave) {
    return "Command " + std::string(clave) + " not allowed by ACL";
}

std::expected<void, std::string> admitir(std::string_view clave, std::string_view ventana,
                                         const Origen& origen) {
    const unsigned conjuntos = conjuntos_de(clave);
    bool admitida;
    if (origen.local) {
        admitida = (ventana == ventana_principal && (conjuntos & principal)) ||
                   (ventana == ventana_calculadora && (conjuntos & calculadora));
    } else {
        // Product views live in the main window; the page's URL at the time of the call decides.
        admitida =
            ventana == ventana_principal && (conjuntos & caja) && es_pagina_de_caja(origen.url);
    }
    if (!admitida) return std::unexpected(texto_de_rechazo(clave));
    return {};
}

bool admitida_por_el_abridor(std::string_view texto) {
    const auto leida = url::analizar(texto);
    if (!leida) return false;
    const std::string& esquema = leida->esquema();
    return esquema == "mailto" || esquema == "tel" || esquema == "http" || esquema == "https";
}

} // namespace quenlora::concesiones

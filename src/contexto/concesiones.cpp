#include "contexto/concesiones.hpp"

#include <algorithm>
#include <array>

#include "base/url.hpp"
#include "contexto/configuracion.hpp"
#include "contexto/permisos.hpp"

namespace quenlora::concesiones {
namespace {

constexpr std::string_view ventana_principal = configuracion::etiqueta_principal;
constexpr std::string_view ventana_calculadora = configuracion::etiqueta_calculadora;

// What the calculator page and the shared theme handling call.
constexpr std::array<std::string_view, 5> de_la_calculadora = {
    "ajustes_leer", "enfocar_producto", "portapapeles_escribir", "window_backdrop_kind",
    "window_set_backdrop"};

// The till commands; each also checks its caller itself. The register-mode commands that the
// interface's settings use are not among them: the till page may not switch register mode.
constexpr std::array<std::string_view, 9> de_la_caja = {
    "abrir_cajon",        "elegir_impresora",  "entrar_quiosco", "estado_app",   "fijar_columnas",
    "imprimir_documento", "listar_impresoras", "salir_modo_tpv", "salir_quiosco"};

constexpr unsigned ambas = principal | calculadora;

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

template <std::size_t N>
bool contiene(const std::array<std::string_view, N>& lista, std::string_view clave) {
    return std::find(lista.begin(), lista.end(), clave) != lista.end();
}

// The grant sets of a key; 0 for a key that is in no table.
unsigned conjuntos_de(std::string_view clave) {
    if (contiene(permisos::comandos_propios, clave)) {
        return principal | (contiene(de_la_calculadora, clave) ? calculadora : 0u) |
               (contiene(de_la_caja, clave) ? caja : 0u);
    }
    for (const Concesion& c : de_plugins)
        if (c.clave == clave) return c.conjuntos;
    return 0;
}

} // namespace

std::vector<Concesion> permitidos() {
    std::vector<Concesion> tabla;
    for (std::string_view c : permisos::comandos_propios)
        tabla.push_back({c, conjuntos_de(c)});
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

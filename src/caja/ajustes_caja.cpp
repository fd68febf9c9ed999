#include "caja/ajustes_caja.hpp"

#include <algorithm>
#include <array>

#include "base/archivo.hpp"
#include "base/json_registro.hpp"
#include "base/utf8.hpp"
#include "contexto/concesiones.hpp"

namespace quenlora {
namespace {

constexpr std::array<json::Campo, 3> campos_caja = {{
    {"columnas", json::Presencia::opcional},
    {"impresora", json::Presencia::opcional},
    {"modo_tpv", json::Presencia::opcional},
}};

} // namespace

std::expected<AjustesCaja, std::string> leer_ajustes_caja_de_json(const Json& valor) {
    // Only the object form: the file is always written as one.
    if (!valor.is_object())
        return std::unexpected(json::tipo_invalido(valor, "struct AjustesCaja"));
    static constexpr auto miembros =
        std::make_tuple(&AjustesCaja::columnas,
                        json::con_lector(&AjustesCaja::impresora,
                                         [](const Json& v) {
                                             return json::como_opcional(v, leer_conexion_impresora);
                                         }),
                        &AjustesCaja::modo_tpv);
    return json::leer_segun_esquema<AjustesCaja>(valor, "AjustesCaja", campos_caja, miembros,
                                                 json::NombrarCampo::no);
}

std::string texto_archivo_caja(const AjustesCaja& ajustes) {
    Json j = Json::object();
    j["columnas"] = ajustes.columnas ? Json(*ajustes.columnas) : Json(nullptr);
    j["impresora"] = ajustes.impresora ? conexion_a_json(*ajustes.impresora) : Json(nullptr);
    j["modo_tpv"] = ajustes.modo_tpv;
    return json::con_sangria(j);
}

std::expected<std::filesystem::path, std::string> ruta_ajustes_caja(const Carpetas& carpetas) {
    if (!carpetas.configuracion)
        return std::unexpected("No se pudo abrir la carpeta de ajustes: " +
                               carpetas.configuracion.error());
    return *carpetas.configuracion / "caja.json";
}

std::expected<AjustesCaja, std::string> leer_ajustes_caja(const Carpetas& carpetas) {
    const auto ruta = ruta_ajustes_caja(carpetas);
    if (!ruta) return std::unexpected(ruta.error());
    const auto texto = archivo::leer(*ruta);
    if (!texto || !utf8::es_valido(*texto)) return AjustesCaja{};
    const auto valor = json::leer(*texto);
    if (!valor) return AjustesCaja{};
    auto ajustes = leer_ajustes_caja_de_json(*valor);
    if (!ajustes) return AjustesCaja{};
    return std::move(*ajustes);
}

std::expected<void, std::string> guardar_ajustes_caja(const Carpetas& carpetas,
                                                      const AjustesCaja& ajustes) {
    const auto ruta = ruta_ajustes_caja(carpetas);
    if (!ruta) return std::unexpected(ruta.error());
    const std::string prefijo = "No se pudieron guardar los ajustes: ";
    if (auto r = archivo::crear_carpetas(ruta->parent_path()); !r)
        return std::unexpected(prefijo + r.error());
    if (auto r = archivo::escribir_atomico(*ruta, texto_archivo_caja(ajustes)); !r)
        return std::unexpected(prefijo + r.error());
    return {};
}

std::expected<void, std::string>
cambiar_ajustes_caja(const Carpetas& carpetas, CerrojoCaja& cerrojo,
                     const std::function<void(AjustesCaja&)>& cambio) {
    std::lock_guard l(cerrojo.m);
    auto ajustes = leer_ajustes_caja(carpetas);
    if (!ajustes) return std::unexpected(ajustes.error());
    cambio(*ajustes);
    return guardar_ajustes_caja(carpetas, *ajustes);
}

std::expected<url::Url, std::string> comprobar_origen_caja(VistaWeb& vista,
                                                           const DocumentoEmisor& emisor) {
    // A call of a document the view no longer holds (it committed another one, or closed)
    // tells nothing of where the view is now, and the page that sent it is gone.
    if (!vista.documento().es_el_actual(emisor.numero))
        return std::unexpected(std::string(origen_no_comprobado));
    // An address that does not read as one (empty, relative, no host, a bad port) says
    // nothing about where the call came from: that is not a page outside the till.
    auto leida = url::analizar(emisor.direccion);
    if (!leida) return std::unexpected(std::string(origen_no_comprobado));
    // The same rule as the grants of the till page, on the same address of the same document.
    if (!concesiones::es_pagina_de_caja(emisor.direccion))
        return std::unexpected(std::string(fuera_de_la_caja));
    return std::move(*leida);
}

bool modo_tpv_efectivo(const AjustesCaja& ajustes, const std::vector<std::string>& argumentos) {
    if (!ajustes.modo_tpv) return false;
    return std::find(argumentos.begin(), argumentos.end(), "--sin-modo-tpv") == argumentos.end();
}

} // namespace quenlora

/*
 * Fetches, checks and caches two public lists: the panel's product catalog and the CRM's
 * solutions. Each command calls lista_en_cache with its list's cache, address, byte limit and a
 * Lector made from a reader and a serializer. Under the list's fetch lock the stored list is
 * answered while it is fresh. Otherwise pedir_lista sends one GET, requires status 200 and a JSON
 * content type, reads the body up to the limit and hands it to the Lector. The readers drop
 * malformed, duplicate or over-long entries and yield none when nothing valid remains, so a bad
 * answer never replaces a good stored list.
 */
#include "espacio/catalogo.hpp"

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>

#include "base/ascii.hpp"
#include "base/http.hpp"
#include "base/utf8.hpp"
#include "contexto/configuracion.hpp"
#include "contexto/panel.hpp"
#include "nucleo/clave_de_producto.hpp"

namespace quenlora {
namespace {

// Byte limits of each body: 512 KiB for the catalog, 256 KiB for the solutions.
constexpr std::size_t limite_catalogo = 524288;
constexpr std::size_t limite_soluciones = 262144;
// How many array elements are looked at, valid or not.
constexpr std::size_t elementos_catalogo = 50;
constexpr std::size_t elementos_soluciones = 200;
constexpr std::chrono::milliseconds espera_de_listas{5000};

// A solution's id follows the product key's rule, without "-".
bool id_de_solucion_valido(std::string_view id) {
    return es_clave_de_producto(id) && !id.contains('-');
}

// The body read as JSON, when it is within the limit.
std::optional<Json> leer_cuerpo(std::string_view cuerpo, std::size_t limite) {
    // The size is checked before parsing, so an oversized body is never parsed; when a key repeats
    // in an object, its last value counts.
    if (cuerpo.size() > limite) return std::nullopt;
    auto valor = json::leer(cuerpo, json::Repetidas::ultima_vale);
    if (!valor) return std::nullopt;
    return std::move(*valor);
}

// The value of a content type that announces JSON: visible ASCII or tabs only, holding "json"
// in lower case.
bool tipo_json(std::optional<std::string_view> tipo) {
    if (!tipo) return false;
    // "application/json; charset=utf-8" passes, but "Application/JSON" fails because the search is
    // case-sensitive; any byte outside 0x20-0x7E other than a tab, such as UTF-8 in a parameter,
    // rejects the whole value.
    bool legible = std::all_of(tipo->begin(), tipo->end(), [](char c) {
        return c == '\t' ||
               (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) <= 0x7E);
    });
    return legible && tipo->find("json") != std::string_view::npos;
}

using Lector = std::function<std::optional<Json>(std::string_view)>;

// A list's reader followed by its JSON form.
template <class Leer, class Serializar> Lector lector(Leer leer, Serializar serializar) {
    // The serializer runs only on a list the reader accepted, so a body with no valid entry yields
    // none, the same as a failed request.
    return [leer, serializar](std::string_view cuerpo) -> std::optional<Json> {
        auto leido = leer(cuerpo);
        if (!leido) return std::nullopt;
        return serializar(*leido);
    };
}

std::optional<Json> pedir_lista(Aplicacion& app, const std::string& direccion, std::size_t limite,
                                const Lector& leer) {
    // No HTTP client means no fetch, which is handled like any failed request.
    auto cliente = app.cliente_http();
    if (!cliente) return std::nullopt;
    PeticionHttp peticion;
    peticion.url = direccion;
    peticion.espera = espera_de_listas;
    auto respuesta = cliente->enviar(peticion);
    // A transport error, a status other than 200, or a missing or non-JSON content type ends the
    // fetch before the body is read.
    if (!respuesta || respuesta->estado() != 200 || !tipo_json(respuesta->cabecera("Content-Type")))
        return std::nullopt;
    auto cuerpo = leer_cuerpo_limitado(std::move(*respuesta), limite);
    if (!cuerpo) return std::nullopt;
    return leer(*cuerpo);
}

Json lista_en_cache(Aplicacion& app, ListaEnCache& lista, const std::string& direccion,
                    std::size_t limite, const Lector& leer) {
    // The lock stays held through the fetch, so a second call waiting here finds the list the
    // first call stored instead of fetching again.
    std::lock_guard busqueda(lista.busqueda);
    const RelojMonotono& reloj = app.tiempo_de_ejecucion().reloj();
    auto fresca = lista.guardada.con([&](const auto& g) -> std::optional<Json> {
        // Fresh means stored less than 600 s ago on the monotonic clock: a list stored at 100 s is
        // answered until just before 700 s, and at 700 s a new fetch is tried.
        if (g && reloj.ahora() - g->first < vigencia_de_listas) return g->second;
        return std::nullopt;
    });
    if (fresca) return *fresca;
    if (auto nueva = pedir_lista(app, direccion, limite, leer)) {
        // The storing time is taken after the fetch, so the lifetime counts from the answer, not
        // from the request.
        lista.guardada.con([&](auto& g) { g.emplace(reloj.ahora(), *nueva); });
        return *nueva;
    }
    // After a failure, a stale list is still answered; it keeps its old time, so the next call
    // tries again, and only a cache never filled yields an empty array.
    return lista.guardada.con([](const auto& g) { return g ? g->second : Json::array(); });
}

} // namespace

std::optional<std::string> limpiar_texto_publico(std::string_view texto, std::size_t limite) {
    // Invalid UTF-8 is refused rather than repaired; the limit counts characters, not bytes, and
    // the control check applies to the trimmed text.
    if (!utf8::es_valido(texto)) return std::nullopt;
    std::string_view limpio = utf8::recortar(texto);
    if (limpio.empty() || utf8::contar(limpio) > limite) return std::nullopt;
    for (char32_t c : utf8::Escalares(limpio))
        if (utf8::es_control(c)) return std::nullopt;
    return std::string(limpio);
}

std::optional<std::vector<EntradaCatalogo>> leer_catalogo(std::string_view cuerpo) {
    auto valor = leer_cuerpo(cuerpo, limite_catalogo);
    if (!valor || !valor->is_object() || !valor->contains("productos") ||
        !(*valor)["productos"].is_array())
        return std::nullopt;
    const Json& productos = (*valor)["productos"];
    std::vector<EntradaCatalogo> entradas;
    std::set<std::string> vistas;
    // Only the first 50 elements count: a valid entry at index 50 is dropped even when every
    // earlier one was invalid.
    for (std::size_t i = 0; i < std::min(productos.size(), elementos_catalogo); ++i) {
        const Json& e = productos[i];
        if (!e.is_object() || !e.contains("clave") || !e.contains("nombre") ||
            !e["clave"].is_string() || !e["nombre"].is_string())
            continue;
        auto nombre = limpiar_texto_publico(e["nombre"].get_ref<const std::string&>(), 60);
        const auto& clave = e["clave"].get_ref<const std::string&>();
        // A key is recorded only once its entry is valid, so an invalid first entry does not block
        // a later valid one with the same key; after that, the first valid entry wins.
        if (!nombre || !es_clave_de_producto(clave) || !vistas.insert(clave).second) continue;
        std::optional<std::string> resumen;
        // A missing or unusable summary keeps the entry, without a summary.
        if (e.contains("resumen") && e["resumen"].is_string())
            resumen = limpiar_texto_publico(e["resumen"].get_ref<const std::string&>(), 400);
        entradas.push_back({clave, std::move(*nombre), std::move(resumen)});
    }
    // No valid entry gives none, so the cache keeps its previous list.
    if (entradas.empty()) return std::nullopt;
    return entradas;
}

std::optional<std::vector<Solucion>> leer_soluciones(std::string_view cuerpo) {
    auto valor = leer_cuerpo(cuerpo, limite_soluciones);
    if (!valor || !valor->is_array()) return std::nullopt;
    std::vector<Solucion> soluciones;
    std::set<std::string> vistas;
    for (std::size_t i = 0; i < std::min(valor->size(), elementos_soluciones); ++i) {
        const Json& e = (*valor)[i];
        if (!e.is_object() || !e.contains("id") || !e.contains("nombre") || !e["id"].is_string() ||
            !e["nombre"].is_string())
            continue;
        const auto& id = e["id"].get_ref<const std::string&>();
        // Ids follow the same first-valid-wins rule as catalog keys; names may have up to 80
        // characters.
        if (!id_de_solucion_valido(id)) continue;
        auto nombre = limpiar_texto_publico(e["nombre"].get_ref<const std::string&>(), 80);
        if (!nombre || !vistas.insert(id).second) continue;
        soluciones.push_back({id, std::move(*nombre)});
    }
    if (soluciones.empty()) return std::nullopt;
    return soluciones;
}

Json serializar_catalogo(const std::vector<EntradaCatalogo>& entradas) {
    Json lista = Json::array();
    for (const auto& e : entradas) {
        Json j = Json::object();
        j["clave"] = e.clave;
        j["nombre"] = e.nombre;
        // The "resumen" key is always written, as null when there is no summary.
        j["resumen"] = e.resumen ? Json(*e.resumen) : Json(nullptr);
        lista.push_back(std::move(j));
    }
    return lista;
}

Json serializar_soluciones(const std::vector<Solucion>& soluciones) {
    Json lista = Json::array();
    for (const auto& s : soluciones) {
        Json j = Json::object();
        j["id"] = s.id;
        j["nombre"] = s.nombre;
        lista.push_back(std::move(j));
    }
    return lista;
}

std::string direccion_de_soluciones() {
    return "https://" + std::string(configuracion::compilacion::host_crm) +
           "/api/publico/soluciones";
}

Json catalogo_publico(Aplicacion& app, ListasPublicas& listas) {
    // The catalog's address comes from the panel address of the running system, not from a
    // parameter.
    return lista_en_cache(app, listas.catalogo,
                          url_del_panel(app.sistema()) + "/api/publico/catalogo", limite_catalogo,
                          lector(leer_catalogo, serializar_catalogo));
}

Json soluciones_publicas(Aplicacion& app, ListasPublicas& listas, const std::string& direccion) {
    return lista_en_cache(app, listas.soluciones, direccion, limite_soluciones,
                          lector(leer_soluciones, serializar_soluciones));
}

std::expected<void, ErrorApp> ver_catalogo_en_la_web(Aplicacion& app) {
    // A failure to open the browser returns its error text, prefixed with what was being tried.
    std::string url = url_del_panel(app.sistema()) + "/contratar";
    if (auto hecho = app.abridor().abrir_direccion(url); !hecho)
        return std::unexpected(
            ErrorApp::interno("no se pudo abrir el navegador: " + hecho.error()));
    return {};
}

} // namespace quenlora

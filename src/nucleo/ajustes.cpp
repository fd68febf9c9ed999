/*
 * Reads, checks and writes the person's preferences. Loading goes from the path to the file text,
 * a UTF-8 check, the JSON reader, the schema reader and finally normalizar_ajustes, and a failure
 * at any step yields the defaults. Saving normalises first, creates the configuration folder,
 * writes the file atomically and answers the normalised record, so the page sees exactly what the
 * next read will return. The field arrays and member tuples list the fields in the same order as
 * the JSON keys.
 */
#include "nucleo/ajustes.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "base/archivo.hpp"
#include "base/json_registro.hpp"
#include "base/utf8.hpp"
#include "nucleo/clave_de_producto.hpp"

namespace quenlora {
namespace {

// Every field may be left out: a missing one keeps its default, and the array form may stop
// after any field.
using json::Campo;
constexpr auto opcional = json::Presencia::opcional;
constexpr std::array<Campo, 6> campos_ajustes = {{{"tema", opcional},
                                                  {"zoomUi", opcional},
                                                  {"zoomProductos", opcional},
                                                  {"recientes", opcional},
                                                  {"portapapeles", opcional},
                                                  {"cerrarEnBandeja", opcional}}};
constexpr std::array<Campo, 4> campos_elemento = {
    {{"id", opcional}, {"texto", opcional}, {"etiqueta", opcional}, {"fijado", opcional}}};

// Trimmed, cut, and trimmed again: a cut that ends in a blank would otherwise be saved with
// it, and the next start would trim it to another text (an id that may then equal another).
std::string limpiar(std::string_view texto, std::size_t limite) {
    // With a limit of 5, "abcd efg" is cut to "abcd " and the second trim leaves "abcd".
    return std::string(utf8::recortar(utf8::cortar(utf8::recortar(texto), limite)));
}

} // namespace

std::expected<ElementoPortapapeles, std::string> elemento_desde_json(const Json& v) {
    static constexpr auto miembros =
        std::make_tuple(&ElementoPortapapeles::id, &ElementoPortapapeles::texto,
                        &ElementoPortapapeles::etiqueta, &ElementoPortapapeles::fijado);
    return json::leer_segun_esquema<ElementoPortapapeles>(
        v, "ElementoPortapapeles", campos_elemento, miembros, json::NombrarCampo::no);
}

std::expected<Ajustes, std::string> ajustes_desde_json(const Json& v) {
    static constexpr auto miembros = std::make_tuple(
        &Ajustes::tema, &Ajustes::zoomUi, &Ajustes::zoomProductos, &Ajustes::recientes,
        json::con_lector(&Ajustes::portapapeles,
                         [](const Json& l) { return json::como_lista(l, elemento_desde_json); }),
        &Ajustes::cerrarEnBandeja);
    return json::leer_segun_esquema<Ajustes>(v, "Ajustes", campos_ajustes, miembros,
                                             json::NombrarCampo::no);
}

// Every key is always written; an absent etiqueta or zoomProductos is written as null rather than
// left out.
Json ajustes_a_json(const Ajustes& a) {
    Json portapapeles = Json::array();
    for (const auto& e : a.portapapeles) {
        Json j = Json::object();
        j["id"] = e.id;
        j["texto"] = e.texto;
        j["etiqueta"] = e.etiqueta ? Json(*e.etiqueta) : Json(nullptr);
        j["fijado"] = e.fijado;
        portapapeles.push_back(std::move(j));
    }
    Json j = Json::object();
    j["tema"] = a.tema;
    j["zoomUi"] = a.zoomUi;
    j["zoomProductos"] = a.zoomProductos ? Json(*a.zoomProductos) : Json(nullptr);
    j["recientes"] = a.recientes;
    j["portapapeles"] = std::move(portapapeles);
    j["cerrarEnBandeja"] = a.cerrarEnBandeja;
    return j;
}

Ajustes normalizar_ajustes(Ajustes a) {
    // Any theme other than the three known names falls back to "sistema".
    if (a.tema != "claro" && a.tema != "oscuro" && a.tema != "sistema") a.tema = "sistema";
    // NaN or an infinity resets to 1.0; a finite value is clamped, so 3.0 becomes 1.5 and 0.2
    // becomes 0.7. An absent zoomProductos stays absent.
    a.zoomUi = std::isfinite(a.zoomUi) ? std::clamp(a.zoomUi, 0.7, 1.5) : 1.0;
    if (a.zoomProductos) {
        const double z = *a.zoomProductos;
        a.zoomProductos = std::isfinite(z) ? std::clamp(z, 0.5, 2.0) : 1.0;
    }

    // Keeps at most the first six valid product keys, in order. Invalid keys and later duplicates
    // are dropped and do not count toward the six.
    std::vector<std::string> recientes;
    for (auto& clave : a.recientes) {
        if (recientes.size() == 6) break;
        if (es_clave_de_producto(clave) &&
            std::find(recientes.begin(), recientes.end(), clave) == recientes.end()) {
            recientes.push_back(std::move(clave));
        }
    }
    a.recientes = std::move(recientes);

    // Keeps at most twelve entries. Each is cleaned before it is checked: id up to 64, text up to
    // 2000 and label up to 80, with a label that is empty after cleaning dropped.
    std::vector<ElementoPortapapeles> elementos;
    for (auto& e : a.portapapeles) {
        if (elementos.size() == 12) break;
        ElementoPortapapeles limpio{limpiar(e.id, 64), limpiar(e.texto, 2000), std::nullopt,
                                    e.fijado};
        if (e.etiqueta) {
            if (auto etiqueta = limpiar(*e.etiqueta, 80); !etiqueta.empty()) {
                limpio.etiqueta = std::move(etiqueta);
            }
        }
        // Uniqueness is tested on the cleaned id, so two ids that differ only in surrounding
        // blanks keep just the first entry. Entries with an empty id or text are dropped and do
        // not count toward the twelve.
        const bool repetido = std::any_of(elementos.begin(), elementos.end(),
                                          [&](const auto& k) { return k.id == limpio.id; });
        if (!limpio.id.empty() && !limpio.texto.empty() && !repetido) {
            elementos.push_back(std::move(limpio));
        }
    }
    a.portapapeles = std::move(elementos);
    return a;
}

std::string texto_archivo_ajustes(const Ajustes& a) {
    return json::con_sangria(ajustes_a_json(a));
}

std::expected<std::filesystem::path, ErrorApp> ruta_ajustes(const Carpetas& carpetas) {
    // Without a configuration folder there is no path; reading then gives the defaults and saving
    // fails.
    if (!carpetas.configuracion)
        return std::unexpected(ErrorApp::interno(carpetas.configuracion.error()));
    return *carpetas.configuracion / "ajustes.json";
}

Ajustes leer_ajustes(const Carpetas& carpetas) {
    const auto ruta = ruta_ajustes(carpetas);
    if (!ruta) return Ajustes{};
    const auto texto = archivo::leer(*ruta);
    // Text that is not valid UTF-8 is refused before the JSON reader sees it.
    if (!texto || !utf8::es_valido(*texto)) return Ajustes{};
    const auto valor = json::leer(*texto);
    if (!valor) return Ajustes{};
    auto ajustes = ajustes_desde_json(*valor);
    if (!ajustes) return Ajustes{};
    return normalizar_ajustes(std::move(*ajustes));
}

Json ajustes_leer(const Carpetas& carpetas) {
    return ajustes_a_json(leer_ajustes(carpetas));
}

std::expected<Json, ErrorApp> ajustes_guardar(const Carpetas& carpetas, const Ajustes& ajustes) {
    const auto ruta = ruta_ajustes(carpetas);
    if (!ruta) return std::unexpected(ruta.error());
    // The normalised record is what gets written and answered, so the file never holds values
    // outside their limits.
    const Ajustes normalizados = normalizar_ajustes(ajustes);
    if (auto r = archivo::crear_carpetas(ruta->parent_path()); !r) {
        return std::unexpected(ErrorApp::interno(r.error()));
    }
    // The write is atomic, so a reader finds either the old file or the new one, never a partial
    // one.
    if (auto r = archivo::escribir_atomico(*ruta, texto_archivo_ajustes(normalizados)); !r) {
        return std::unexpected(ErrorApp::interno(r.error()));
    }
    return ajustes_a_json(normalizados);
}

} // namespace quenlora

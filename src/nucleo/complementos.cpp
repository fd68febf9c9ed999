/*
 * Builds the shell's own plugin rows of the command table, with the checks their bodies make
 * before handing on to the window, the web view, the opener, the system or the updater. Small
 * lambdas stamp out rows of one shape: fixed values, string fields of the system's data, and the
 * two listener toggles. Synchronous rows answer inside the dispatcher call. Opening an address,
 * showing a path and the updater's three calls run as tasks.
 */
#include "nucleo/complementos.hpp"

#include <algorithm>
#include <filesystem>

#include "base/ascii.hpp"
#include "contexto/concesiones.hpp"
#include "contexto/configuracion.hpp"
#include "nucleo/actualizador.hpp"

namespace quenlora {
namespace {

namespace p = concesiones::plugin;
using Hecho = std::expected<void, std::string>;

// Event names as the shell accepts them: letters, digits, "-", "/", ":" and "_".
bool nombre_de_evento_valido(std::string_view nombre) {
    // Empty names and names over 200 bytes fail before any byte is examined. For example,
    // "app:ready/1" passes, and "a b" fails on the space.
    if (nombre.empty() || nombre.size() > 200) return false;
    return std::all_of(nombre.begin(), nombre.end(), [](char c) {
        return ascii::es_alfanumerico(c) || c == '-' || c == '/' || c == ':' || c == '_';
    });
}

// A listener the page numbered `id` for `evento` starts or stops listening.
Hecho cambiar_oyente(DocumentoDeLaVista& documento, bool escuchar, const std::string& evento,
                     std::uint64_t id) {
    if (!nombre_de_evento_valido(evento))
        return std::unexpected(std::string("nombre de evento no válido"));
    // Starting registers the listener under both the event and its id. Stopping removes it by id
    // alone, so on that path the event name is checked but not used.
    if (escuchar)
        documento.escuchar(evento, id);
    else
        documento.dejar(id);
    return {};
}

// "dark", "light", or none to follow the system.
Hecho fijar_tema(Ventana& ventana, const std::optional<std::string>& tema) {
    // A missing theme passes through as none, meaning follow the system. Any text other than the
    // two names is refused with a message built by no_valido for this command and its "tema"
    // argument.
    if (tema && *tema != "dark" && *tema != "light")
        return std::unexpected(
            argumentos::no_valido(p::fijar_tema_de_ventana, "tema",
                                  "unknown variant `" + *tema + "`, expected `dark` or `light`"));
    return ventana.fijar_tema(tema);
}

// Only mailto:, tel:, http:// and https:// addresses; the opener waits for the launched
// program to start, so the row runs as a task.
Hecho abrir_url(Abridor& abridor, const std::string& direccion) {
    // Only an address the opener's rule admits is handed on. A refused one fails with the whole
    // address in the message, and nothing is launched.
    if (!concesiones::admitida_por_el_abridor(direccion))
        return std::unexpected("Not allowed to open url " + direccion);
    return abridor.abrir_direccion(direccion);
}

Json idioma_del_sistema(const Sistema& sistema) {
    auto idiomas = sistema.idiomas_preferidos();
    // The first of the system's preferred languages, or JSON null when it lists none.
    return idiomas.empty() ? Json(nullptr) : Json(idiomas.front());
}

} // namespace

std::vector<Fila> filas_de_complementos() {
    using namespace argumentos;
    using M = Modo;
    using E = FormaDeError;
    std::vector<Fila> filas;
    // The helpers push into `filas`, captured by reference, so they work only while this function
    // runs. The constant's value is copied into the row's body.
    auto constante = [&](std::string_view clave, Json valor) {
        filas.push_back(fila(clave, M::sincrono, E::ninguna, [valor](Llamada&) { return valor; }));
    };
    // `dato` points at one string field of the system's data. The field is read afresh on each
    // call, not when the row is built.
    auto del_sistema = [&](std::string_view clave, std::string DatosDelSistema::*dato) {
        filas.push_back(fila(clave, M::sincrono, E::ninguna, [dato](Llamada& ll) {
            return Json(ll.aplicacion->sistema().datos().*dato);
        }));
    };
    // Both listener rows read the event name, the id and the calling web view, in that order. They
    // differ only in `escuchar`.
    auto de_oyentes = [&](std::string_view clave, bool escuchar) {
        filas.push_back(fila(
            clave, M::sincrono, E::texto,
            [escuchar](Llamada&, const std::string& evento, std::uint64_t id,
                       const std::shared_ptr<VistaWeb>& vista) {
                return cambiar_oyente(vista->documento(), escuchar, evento, id);
            },
            Texto{"evento"}, Entero{"id"}, VistaDeLaLlamada{}));
    };

    constante(p::nombre_de_la_app, Json(configuracion::nombre_producto));
    constante(p::version_de_la_app, Json(configuracion::version));

    de_oyentes(p::escuchar_evento, true);
    de_oyentes(p::dejar_de_escuchar, false);

    filas.push_back(fila(
        p::fijar_tema_de_ventana, M::sincrono, E::texto,
        [](Llamada&, const std::optional<std::string>& tema,
           const std::shared_ptr<Ventana>& ventana) { return fijar_tema(*ventana, tema); },
        TextoOpcional{"tema"}, VentanaDeLaVista{}));
    filas.push_back(fila(
        p::ocultar_ventana, M::sincrono, E::texto,
        [](Llamada&, const std::shared_ptr<Ventana>& ventana) { return ventana->ocultar(); },
        VentanaDeLaVista{}));
    filas.push_back(fila(
        p::fijar_zoom_de_vista, M::sincrono, E::texto,
        [](Llamada&, double factor, const std::shared_ptr<VistaWeb>& vista) {
            return vista->fijar_zoom(factor);
        },
        Numero{"factor"}, VistaDeLaLlamada{}));

    filas.push_back(fila(
        p::abrir_url, M::asincrono, E::texto,
        [](Llamada& ll, const std::string& url) {
            return abrir_url(ll.aplicacion->abridor(), url);
        },
        Texto{"url"}));
    filas.push_back(fila(
        p::mostrar_en_carpeta, M::asincrono, E::texto,
        [](Llamada& ll, const std::string& ruta) {
            return ll.aplicacion->abridor().mostrar_en_carpeta(std::filesystem::path(ruta));
        },
        Texto{"path"}));

    constante(p::arquitectura, Json(configuracion::arquitectura));
    del_sistema(p::extension_de_ejecutables, &DatosDelSistema::extension_de_ejecutables);
    del_sistema(p::familia_del_sistema, &DatosDelSistema::familia);
    filas.push_back(fila(p::idioma_del_sistema, M::sincrono, E::ninguna,
                         [](Llamada& ll) { return idioma_del_sistema(ll.aplicacion->sistema()); }));
    del_sistema(p::tipo_de_sistema, &DatosDelSistema::tipo);
    // This row reads the same field as the system-type row, so both answer the same text.
    del_sistema(p::plataforma, &DatosDelSistema::tipo);
    del_sistema(p::version_del_sistema, &DatosDelSistema::version);

    // Asks the application to restart and answers null. The row declares error form ninguna
    // because the body has no failure path.
    filas.push_back(fila(p::reiniciar, M::sincrono, E::ninguna, [](Llamada& ll) {
        ll.aplicacion->reiniciar();
        return Json(nullptr);
    }));

    // The updater's calls wait on the network or the disk: tasks, never the main thread.
    filas.push_back(fila(p::buscar_actualizacion, M::asincrono, E::texto,
                         [](Llamada& ll) { return actualizador_de(*ll.aplicacion)->buscar(); }));
    filas.push_back(fila(
        p::descargar_actualizacion, M::asincrono, E::texto,
        [](Llamada& ll, std::uint64_t id) {
            return actualizador_de(*ll.aplicacion)->descargar(id);
        },
        Entero{"id"}));
    filas.push_back(fila(
        p::instalar_actualizacion, M::asincrono, E::texto,
        [](Llamada& ll, std::uint64_t id) { return actualizador_de(*ll.aplicacion)->instalar(id); },
        Entero{"id"}));
    return filas;
}

} // namespace quenlora

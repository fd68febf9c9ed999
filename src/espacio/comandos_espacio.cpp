/*
 * Builds the table of workspace commands that the interface can call. Each fila pairs a command
 * name with a synchronous or asynchronous mode, how its failures are reported (E::error_app passes
 * an ErrorApp back, E::ninguna is used for bodies that answer without an error), a body, and
 * argument readers. The values from those readers become the body's parameters after the Llamada,
 * in the order given. Gestionado<T> readers hand in shared managed state by name, and
 * VentanaDeLaVista hands in the calling view's window. Most bodies only forward to the workspace
 * functions with the application from the call.
 */
#include "espacio/comandos_espacio.hpp"

#include "espacio/apertura.hpp"
#include "espacio/calculadora.hpp"
#include "espacio/catalogo.hpp"
#include "espacio/correo_estado.hpp"
#include "espacio/descargas.hpp"
#include "espacio/lista_productos.hpp"
#include "espacio/portapapeles.hpp"
#include "espacio/productos.hpp"
#include "espacio/ultimo_producto.hpp"
#include "espacio/zona.hpp"

namespace quenlora {
namespace {

// The zoom of `zoom_producto`, which never fails: anything but a number (absent included)
// reads as 1.0, and the body limits what it gets.
struct FactorDeZoom {
    // The name of the argument that is read.
    std::string_view clave;
    // Absent, null or non-numeric values read as 1.0, so this reader never rejects a call:
    // {"zoom":"2"} gives 1.0 and {"zoom":1.5} gives 1.5.
    argumentos::Lectura<double> leer(const Llamada& ll, std::string_view) const {
        auto v = argumentos::valor(ll, clave);
        if (!v || *v == nullptr || !(*v)->is_number()) return 1.0;
        return (*v)->get<double>();
    }
    // Describes the argument to the call table as a number named by clave.
    argumentos::Descripcion describir() const { return {std::string(clave), "number"}; }
};

} // namespace

std::vector<Fila> filas_del_espacio() {
    using namespace argumentos;
    using M = Modo;
    using E = FormaDeError;
    std::vector<Fila> filas;
    // The document id comes from the call; the downloads state is handed in by the table.
    filas.push_back(fila(
        "abrir_documento", M::sincrono, E::error_app,
        [](Llamada& ll, std::uint64_t id, const std::shared_ptr<Descargas>& descargas) {
            return abrir_documento(*ll.aplicacion, *descargas, id);
        },
        Entero{"id"}, Gestionado<Descargas>{"descargas"}));
    // Runs asynchronously because abrir_producto waits for the product list, the entry ticket and
    // view creation. The calling document's number is passed so that `secuencia` is judged against
    // the document that sent it.
    filas.push_back(fila(
        "abrir_producto", M::asincrono, E::error_app,
        [](Llamada& ll, const std::string& clave, const Zona& zona, bool oscuro,
           const std::string& agente, std::optional<std::string> ruta,
           std::optional<std::uint64_t> secuencia, std::optional<bool> automatica,
           const std::shared_ptr<Ventana>& ventana, const std::shared_ptr<Sesion>& sesion,
           const std::shared_ptr<Productos>& productos) -> std::expected<Json, ErrorApp> {
            auto abierto = abrir_producto(*ll.aplicacion, *ventana, *sesion, *productos,
                                          ganchos_de_navegacion(),
                                          {clave, zona, oscuro, agente, ruta, secuencia,
                                           ll.documento.numero, automatica.value_or(false)});
            if (!abierto) return std::unexpected(abierto.error());
            // true when the existing view was shown at once, false when it will show itself once
            // its page is ready.
            return Json(*abierto);
        },
        Texto{"clave"}, leer_zona, Bandera{"oscuro"}, Texto{"agente"}, TextoOpcional{"ruta"},
        EnteroOpcional{"secuencia"}, BanderaOpcional{"automatica"}, VentanaDeLaVista{},
        Gestionado<Sesion>{"sesion"}, Gestionado<Productos>{"productos"}));
    filas.push_back(fila(
        "atras_producto", M::sincrono, E::error_app,
        [](Llamada& ll, const std::shared_ptr<Productos>& productos) {
            return atras_producto(*ll.aplicacion, *productos);
        },
        Gestionado<Productos>{"productos"}));
    // Asynchronous because a stale list means a network fetch; the body answers a list even after
    // a failed fetch.
    filas.push_back(fila(
        "catalogo_publico", M::asincrono, E::ninguna,
        [](Llamada& ll, const std::shared_ptr<ListasPublicas>& listas) {
            return catalogo_publico(*ll.aplicacion, *listas);
        },
        Gestionado<ListasPublicas>{"listas"}));
    // No managed-state reader here: when there is no Productos state the call does nothing, and it
    // always answers null.
    filas.push_back(fila("cerrar_producto", M::sincrono, E::ninguna, [](Llamada& ll) {
        if (auto productos = ll.aplicacion->estado<Productos>())
            cerrar_todos_los_productos(*ll.aplicacion, *productos);
        return Json(nullptr);
    }));
    filas.push_back(fila("correo_no_leidos", M::sincrono, E::ninguna,
                         [](Llamada& ll) { return correo_no_leidos(*ll.aplicacion); }));
    filas.push_back(fila(
        "documentos_recientes", M::sincrono, E::ninguna,
        [](Llamada&, const std::shared_ptr<Descargas>& descargas) {
            return documentos_recientes(*descargas);
        },
        Gestionado<Descargas>{"descargas"}));
    filas.push_back(fila(
        "enfocar_producto", M::sincrono, E::error_app,
        [](Llamada& ll, const std::shared_ptr<Productos>& productos) {
            return enfocar_producto(*ll.aplicacion, *productos);
        },
        Gestionado<Productos>{"productos"}));
    filas.push_back(fila(
        "mostrar_calculadora", M::asincrono, E::error_app,
        [](Llamada& ll, const std::string& titulo) {
            return mostrar_calculadora(*ll.aplicacion, titulo);
        },
        Texto{"titulo"}));
    filas.push_back(fila(
        "mostrar_descarga", M::sincrono, E::error_app,
        [](Llamada& ll, const std::shared_ptr<Descargas>& descargas) {
            return mostrar_descarga(*ll.aplicacion, *descargas);
        },
        Gestionado<Descargas>{"descargas"}));
    filas.push_back(fila(
        "mostrar_documento", M::sincrono, E::error_app,
        [](Llamada& ll, std::uint64_t id, const std::shared_ptr<Descargas>& descargas) {
            return mostrar_documento(*ll.aplicacion, *descargas, id);
        },
        Entero{"id"}, Gestionado<Descargas>{"descargas"}));
    filas.push_back(fila(
        "mover_producto", M::sincrono, E::error_app,
        [](Llamada& ll, const Zona& zona, const std::shared_ptr<Productos>& productos) {
            return mover_producto(*ll.aplicacion, *productos, zona);
        },
        leer_zona, Gestionado<Productos>{"productos"}));
    filas.push_back(fila(
        "ocultar_producto", M::sincrono, E::error_app,
        [](Llamada& ll, std::optional<std::uint64_t> secuencia,
           const std::shared_ptr<Productos>& productos) {
            // Like abrir_producto, the calling document's number goes with the optional sequence.
            return ocultar_producto(*ll.aplicacion, *productos, secuencia, ll.documento.numero);
        },
        EnteroOpcional{"secuencia"}, Gestionado<Productos>{"productos"}));
    filas.push_back(fila(
        "portapapeles_escribir", M::asincrono, E::error_app,
        [](Llamada& ll, const std::string& texto) {
            return portapapeles_escribir(*ll.aplicacion, texto);
        },
        Texto{"texto"}));
    filas.push_back(fila(
        "portapapeles_leer", M::asincrono, E::error_app,
        [](Llamada& ll, const std::shared_ptr<CacheDelPortapapeles>& cache) {
            return portapapeles_leer(*ll.aplicacion, *cache);
        },
        Gestionado<CacheDelPortapapeles>{"portapapeles"}));
    // An absent "automatica" again counts as asked by the person.
    filas.push_back(fila(
        "productos_de_la_persona", M::asincrono, E::error_app,
        [](Llamada& ll, std::optional<bool> automatica, const std::shared_ptr<Sesion>& sesion,
           const std::shared_ptr<Productos>& productos) {
            return productos_de_la_persona(*ll.aplicacion, *sesion, *productos,
                                           automatica.value_or(false));
        },
        BanderaOpcional{"automatica"}, Gestionado<Sesion>{"sesion"},
        Gestionado<Productos>{"productos"}));
    filas.push_back(fila(
        "recargar_producto", M::sincrono, E::error_app,
        [](Llamada& ll, const std::shared_ptr<Productos>& productos) {
            return recargar_producto(*ll.aplicacion, *productos);
        },
        Gestionado<Productos>{"productos"}));
    // Uses the default solutions address.
    filas.push_back(fila(
        "soluciones_publicas", M::asincrono, E::ninguna,
        [](Llamada& ll, const std::shared_ptr<ListasPublicas>& listas) {
            return soluciones_publicas(*ll.aplicacion, *listas);
        },
        Gestionado<ListasPublicas>{"listas"}));
    filas.push_back(fila("ultimo_producto", M::sincrono, E::ninguna,
                         [](Llamada& ll) { return ultimo_producto(*ll.aplicacion); }));
    filas.push_back(fila("ver_catalogo_en_la_web", M::sincrono, E::error_app,
                         [](Llamada& ll) { return ver_catalogo_en_la_web(*ll.aplicacion); }));
    // Like cerrar_producto, this does nothing without Productos state and answers null; with
    // FactorDeZoom the argument never makes the call fail.
    filas.push_back(fila(
        "zoom_producto", M::sincrono, E::ninguna,
        [](Llamada& ll, double zoom) {
            if (auto productos = ll.aplicacion->estado<Productos>())
                zoom_producto(*ll.aplicacion, *productos, zoom);
            return Json(nullptr);
        },
        FactorDeZoom{"zoom"}));
    return filas;
}

} // namespace quenlora

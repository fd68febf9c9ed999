#include "espacio/comandos_espacio.hpp"

#include "espacio/calculadora.hpp"
#include "espacio/catalogo.hpp"
#include "espacio/descargas.hpp"
#include "espacio/portapapeles.hpp"
#include "espacio/productos.hpp"

namespace quenlora {

std::vector<Fila> filas_del_espacio() {
    using namespace argumentos;
    using M = Modo;
    using E = FormaDeError;
    std::vector<Fila> filas;
    filas.push_back(fila(
        "abrir_documento", M::sincrono, E::error_app,
        [](Llamada& ll, std::uint64_t id, const std::shared_ptr<Descargas>& descargas) {
            return abrir_documento(*ll.aplicacion, *descargas, id);
        },
        Entero{"id"}, Gestionado<Descargas>{"descargas"}));
    filas.push_back(fila_pendiente("abrir_producto", M::asincrono, E::error_app, Texto{"clave"},
                                   RegistroSinLector{"zona", "Zona"}, Bandera{"oscuro"},
                                   Texto{"agente"}, TextoOpcional{"ruta"},
                                   EnteroOpcional{"secuencia"}));
    filas.push_back(fila_pendiente("atras_producto", M::sincrono, E::error_app));
    filas.push_back(fila(
        "catalogo_publico", M::asincrono, E::ninguna,
        [](Llamada& ll, const std::shared_ptr<ListasPublicas>& listas) {
            return catalogo_publico(*ll.aplicacion, *listas);
        },
        Gestionado<ListasPublicas>{"listas"}));
    filas.push_back(fila_pendiente("cerrar_producto", M::sincrono, E::ninguna));
    filas.push_back(fila_pendiente("correo_no_leidos", M::sincrono, E::ninguna));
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
    filas.push_back(fila_pendiente("mover_producto", M::sincrono, E::error_app,
                                   RegistroSinLector{"zona", "Zona"}));
    filas.push_back(
        fila_pendiente("ocultar_producto", M::sincrono, E::error_app, EnteroOpcional{"secuencia"}));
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
    filas.push_back(fila_pendiente("productos_de_la_persona", M::asincrono, E::error_app));
    filas.push_back(fila_pendiente("recargar_producto", M::sincrono, E::error_app));
    filas.push_back(fila(
        "soluciones_publicas", M::asincrono, E::ninguna,
        [](Llamada& ll, const std::shared_ptr<ListasPublicas>& listas) {
            return soluciones_publicas(*ll.aplicacion, *listas);
        },
        Gestionado<ListasPublicas>{"listas"}));
    filas.push_back(fila_pendiente("ultimo_producto", M::sincrono, E::ninguna));
    filas.push_back(fila("ver_catalogo_en_la_web", M::sincrono, E::error_app,
                         [](Llamada& ll) { return ver_catalogo_en_la_web(*ll.aplicacion); }));
    filas.push_back(fila_pendiente("zoom_producto", M::sincrono, E::ninguna, Numero{"zoom"}));
    return filas;
}

} // namespace quenlora

#include "espacio/reentrada_de_productos.hpp"

#include <utility>

#include "acceso/sesion_estado.hpp"
#include "contexto/configuracion.hpp"
#include "espacio/correo_estado.hpp"
#include "espacio/entrada.hpp"
#include "espacio/lista_productos.hpp"
#include "espacio/navegacion.hpp"
#include "espacio/productos.hpp"
#include "espacio/vista_interrumpida.hpp"

namespace quenlora {
namespace {

std::expected<Producto, ErrorApp> buscar(Aplicacion& app, std::string_view clave) {
    auto productos = app.estado<Productos>();
    if (!productos) return std::unexpected(ErrorApp::interno("sin productos"));
    return buscar_producto(app, *productos, clave);
}

} // namespace

FuenteDeProductos fuente_de_productos(Aplicacion& app) {
    FuenteDeProductos fuente;
    fuente.buscar = [&app](const std::string& clave) -> std::optional<FuenteDeProductos::Producto> {
        auto producto = buscar(app, clave);
        if (!producto) return std::nullopt;
        return FuenteDeProductos::Producto{producto->nombre, producto->url};
    };
    // The product is looked up again: the entry address depends on more of it than the name
    // and address (the mail product enters at its own host).
    fuente.url_de_entrada =
        [&app](const std::string& clave,
               const std::string& destino) -> std::expected<std::string, ErrorApp> {
        auto producto = buscar(app, clave);
        if (!producto) return std::unexpected(producto.error());
        auto sesion = app.estado<Sesion>();
        if (!sesion) return std::unexpected(ErrorApp::unauthorized());
        producto->url = destino;
        // A page's bounce is nothing the person did: a locked store is told, never prompted.
        auto entrada = entrada_de_producto(app, *sesion, *producto, Desbloqueo::sin_preguntar);
        if (!entrada) return std::unexpected(entrada.error());
        if (entrada->sin_ticket) {
            // A bounce the panel did not answer does not count against the view's re-entries,
            // unless it renewed the session on the way: else a page that keeps sending its view
            // to "/entrar" would have a refresh token spent at each bounce, with no limit.
            if (auto reentradas = app.estado<ReentradasRecientes>();
                reentradas && !entrada->renovada)
                devolver_reentrada(*reentradas, clave);
            return std::unexpected(*entrada->sin_ticket);
        }
        return std::move(entrada->direccion);
    };
    fuente.sin_entrada = [&app](const std::string& clave, const ErrorApp& por_que) {
        al_fallar_la_entrada(app, clave, por_que);
    };
    return fuente;
}

void lanzar_reentrada(Aplicacion& app, std::string clave, bool admitida) {
    app.tiempo_de_ejecucion().lanzar([&app, clave = std::move(clave), admitida] {
        reentrar_en_producto(app, fuente_de_productos(app), clave, admitida);
    });
}

void al_cargar_producto(Aplicacion& app, const std::string& clave,
                        const std::optional<std::string>& host_del_panel,
                        const EventoCarga& evento) {
    if (evento.fase != FaseDeCarga::terminada) return;
    const auto pagina = url::analizar(evento.direccion);
    std::optional<std::string> host;
    if (pagina && pagina->host_crudo()) host = *pagina->host_crudo();

    if (pagina && pagina->esquema() == "https" && host == configuracion::host_correo)
        despertar_monitor_correo(app);
    if (pagina)
        if (auto vista = app.vista(etiqueta_de_producto(clave)))
            restaurar_hash_al_cargar(app, clave, *vista, *pagina);
    if (host == host_del_panel && pagina && pagina->ruta() == "/app/entrar") return;
    marcar_producto_listo(app, clave);
}

} // namespace quenlora

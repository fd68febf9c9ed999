/*
 * Fetches the person's product list from the panel with a bearer access token, keeps only the
 * entries with a usable https address, and stores them in the shared Productos state with the set
 * of hosts that product views may load. productos_de_la_persona drives the path: it gets the
 * token, sends the request, checks the status, parses the body through leer_respuesta_productos,
 * then stores the hosts, then the list, and then wakes the mail monitor. buscar_producto reads the
 * stored list under its lock. It answers the account-deletion pseudo product without looking at
 * the list.
 */
#include "espacio/lista_productos.hpp"

#include <set>

#include "acceso/sesion.hpp"
#include "base/url.hpp"
#include "base/utf8.hpp"
#include "contexto/panel.hpp"
#include "espacio/correo_estado.hpp"
#include "espacio/producto.hpp"

namespace quenlora {
namespace {

// An address is unusable when it does not parse, when its scheme is anything but https, or when
// its raw host is absent or empty.
bool direccion_usable(const std::string& direccion) {
    auto u = url::analizar(direccion);
    return u && u->esquema() == "https" && u->host_crudo() && !u->host_crudo()->empty();
}

// The product hosts are not checked again for emptiness because the list passed in has already
// been filtered by direccion_usable. The panel's host is added only when its raw host is present
// and non-empty.
std::set<std::string> hosts_de(const std::vector<Producto>& productos, const std::string& panel) {
    std::set<std::string> hosts;
    for (const auto& p : productos)
        if (auto u = url::analizar(p.url)) hosts.insert(u->nombre_host());
    if (auto u = url::analizar(panel); u && u->host_crudo() && !u->host_crudo()->empty())
        hosts.insert(u->nombre_host());
    return hosts;
}

} // namespace

std::expected<std::vector<Producto>, ErrorApp> leer_respuesta_productos(std::string_view cuerpo) {
    auto todos = leer_respuesta(cuerpo);
    if (!todos) return std::unexpected(ErrorApp::interno(todos.error()));
    std::vector<Producto> usables;
    // Products are moved out one by one, so the panel's order is kept. An answer with no usable
    // product gives an empty list, not an error.
    for (auto& p : *todos)
        if (direccion_usable(p.url)) usables.push_back(std::move(p));
    return usables;
}

std::expected<Json, ErrorApp> productos_de_la_persona(Aplicacion& app, Sesion& sesion,
                                                      Productos& productos, bool automatica) {
    auto token = token_de_acceso_vigente(
        app, sesion, automatica ? Desbloqueo::sin_preguntar : Desbloqueo::preguntando);
    if (!token) return std::unexpected(token.error());
    auto cliente = app.cliente_http();
    if (!cliente) return std::unexpected(ErrorApp::interno(cliente.error()));

    const std::string panel = url_del_panel(app.sistema());
    PeticionHttp peticion;
    peticion.url = panel + "/api/oidc/productos";
    peticion.cabeceras = {{"Authorization", "Bearer " + *token}};
    auto respuesta = cliente->enviar(peticion);
    if (!respuesta) return std::unexpected(ErrorApp::red(respuesta.error().texto));

    const std::uint16_t estado = respuesta->estado();
    // A 401 is mapped to the unauthorized error before the body is read, whatever the body says.
    if (estado == 401) return std::unexpected(ErrorApp::unauthorized());
    auto cuerpo = respuesta->leer_todo();
    // For any other non-2xx status, a readable body becomes the text of the panel error. An
    // unreadable body leaves that text empty instead of turning the failure into a network error.
    if (estado < 200 || estado > 299)
        return std::unexpected(ErrorApp::panel(
            estado, cuerpo ? utf8::decodificar_con_perdida(*cuerpo) : std::string()));
    if (!cuerpo) return std::unexpected(ErrorApp::red(cuerpo.error().texto));
    auto lista = leer_respuesta_productos(utf8::decodificar_con_perdida(*cuerpo));
    if (!lista) return std::unexpected(lista.error());

    // The hosts are stored before the list. Any earlier failure returns before this point, so
    // neither of them changes.
    productos.fijar_hosts_permitidos(hosts_de(*lista, panel));
    productos.lista.con([&](std::vector<Producto>& guardada) { guardada = *lista; });
    despertar_monitor_correo(app);
    return serializar_productos(*lista);
}

Producto producto_eliminar_cuenta(Aplicacion& app) {
    return {std::string(clave_cuenta_eliminar), "Cuenta",
            url_del_panel(app.sistema()) + "/cuenta/eliminar", std::nullopt, std::nullopt};
}

std::expected<Producto, ErrorApp> buscar_producto(Aplicacion& app, Productos& productos,
                                                  std::string_view clave) {
    // This check comes before the lock, so the pseudo product is found even when no list has been
    // stored yet.
    if (clave == clave_cuenta_eliminar) return producto_eliminar_cuenta(app);
    // The search runs under the list's lock and copies the match out, so the result does not point
    // into the guarded vector.
    auto hallado = productos.lista.con([&](const std::vector<Producto>& lista) {
        for (const auto& p : lista)
            if (p.clave == clave) return std::optional<Producto>(p);
        return std::optional<Producto>();
    });
    if (!hallado)
        return std::unexpected(ErrorApp::interno("producto desconocido: " + std::string(clave)));
    return std::move(*hallado);
}

} // namespace quenlora

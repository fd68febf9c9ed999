#include "espacio/navegacion.hpp"

#include <algorithm>

#include "acceso/sesion.hpp"
#include "base/ascii.hpp"
#include "contexto/configuracion.hpp"
#include "contexto/panel.hpp"
#include "espacio/lista_productos.hpp"
#include "espacio/productos.hpp"

namespace quenlora {
namespace {

bool es_del_fabricante(std::string_view host) {
    const std::string_view dominio = configuracion::compilacion::dominio;
    return host == dominio || (host.size() > dominio.size() && host.ends_with(dominio) &&
                               host[host.size() - dominio.size() - 1] == '.');
}

// An https address of the panel's origin (a default port counts as written).
bool es_del_panel(const std::optional<url::Url>& panel, const url::Url& direccion) {
    return panel && direccion.esquema() == "https" && direccion.origen() == panel->origen();
}

// At most `maximo` admitted per key within `ventana` (ages in whole seconds); a refusal
// records nothing.
bool admitir_en_ventana(Protegido<std::map<std::string, std::deque<RelojMonotono::Instante>>>& t,
                        const std::string& clave, RelojMonotono::Instante ahora, std::size_t maximo,
                        std::chrono::seconds ventana) {
    return t.con([&](auto& tiempos) {
        auto& lista = tiempos[clave];
        while (!lista.empty() &&
               std::chrono::duration_cast<std::chrono::seconds>(ahora - lista.front()) >= ventana)
            lista.pop_front();
        if (lista.size() >= maximo) return false;
        lista.push_back(ahora);
        return true;
    });
}

bool es_campo_de_correo(std::string_view nombre) {
    std::string n = url::decodificar_porcentajes(nombre);
    for (char& c : n)
        c = ascii::a_minuscula(c);
    return n == "to" || n == "cc" || n == "subject" || n == "body";
}

// A link of the program acts as the person would in it: like an outside address, only the
// person starts one, and only a few at a time.
void seguir_enlace(Aplicacion& app, LimitesDeNavegacion limites, const GanchosDeNavegacion& ganchos,
                   const url::Url& direccion, const std::string& clave, bool por_la_persona) {
    if (!por_la_persona || !ganchos.atender_enlace) return;
    if (admitir_apertura(limites.aperturas, clave, app.tiempo_de_ejecucion().reloj().ahora()))
        ganchos.atender_enlace(app, direccion);
}

} // namespace

ClaseDeUrl clasificar_url(const url::Url& direccion, const std::set<std::string>& hosts,
                          const std::function<bool(const url::Url&)>& es_enlace) {
    const std::string& esquema = direccion.esquema();
    if (esquema == "tel" || esquema == "mailto") return ClaseDeUrl::Fuera;
    if (esquema == "https") {
        const std::string host = direccion.nombre_host();
        if (host.empty()) return ClaseDeUrl::Rechazada;
        if (hosts.contains(host) || es_del_fabricante(host)) return ClaseDeUrl::Dentro;
        return ClaseDeUrl::Fuera;
    }
    if (esquema == configuracion::esquema_de_enlaces)
        return es_enlace && es_enlace(direccion) ? ClaseDeUrl::Enlace : ClaseDeUrl::Rechazada;
    return ClaseDeUrl::Rechazada;
}

bool comprobar_baja_pedida(const url::Url& direccion) {
    for (const auto& par : direccion.parametros())
        if (par.nombre == "pedida" && par.valor == "1") return true;
    return false;
}

bool admitir_reentrada(ReentradasRecientes& reentradas, const std::string& clave,
                       RelojMonotono::Instante ahora) {
    return admitir_en_ventana(reentradas.tiempos, clave, ahora, reentradas_por_ventana,
                              ventana_de_reentradas);
}

bool admitir_apertura(AperturasRecientes& aperturas, const std::string& clave,
                      RelojMonotono::Instante ahora) {
    return admitir_en_ventana(aperturas.tiempos, clave, ahora, aperturas_por_ventana,
                              ventana_de_aperturas);
}

std::string direccion_para_el_abridor(const url::Url& direccion) {
    if (direccion.esquema() != "mailto") return direccion.href();
    // The fields are kept as the page wrote them: a mail program reads "+" as itself.
    std::string campos;
    const std::string consulta = direccion.consulta_cruda().value_or("");
    std::string_view resto = consulta;
    while (!resto.empty()) {
        const std::size_t fin = std::min(resto.find('&'), resto.size());
        const std::string_view par = resto.substr(0, fin);
        resto.remove_prefix(std::min(fin + 1, resto.size()));
        if (!es_campo_de_correo(par.substr(0, par.find('=')))) continue;
        campos += campos.empty() ? "?" : "&";
        campos += par;
    }
    return "mailto:" + direccion.ruta() + campos;
}

bool decidir_navegacion_producto(Aplicacion& app, Productos& productos, LimitesDeNavegacion limites,
                                 const GanchosDeNavegacion& ganchos, const url::Url& direccion,
                                 const std::optional<std::string>& destino,
                                 const std::string& clave, bool por_la_persona) {
    std::optional<url::Url> panel;
    if (auto p = url::analizar(url_del_panel(app.sistema()))) panel = std::move(*p);

    if (es_del_panel(panel, direccion)) {
        const std::string ruta = direccion.ruta();
        // Only the deletion page's own view may end the session, so that no other product can
        // sign the person out by sending its view there.
        if (ruta == "/eliminar-cuenta" && comprobar_baja_pedida(direccion)) {
            if (productos.producto_activo() == clave_cuenta_eliminar &&
                clave == clave_cuenta_eliminar) {
                app.tiempo_de_ejecucion().lanzar([&app] { cerrar_sesion_tras_baja(app); });
                return false;
            }
        }
        if (ruta == "/entrar" || ruta.starts_with("/entrar/")) {
            const bool admitida = admitir_reentrada(limites.reentradas, clave,
                                                    app.tiempo_de_ejecucion().reloj().ahora());
            if (ganchos.reentrar) ganchos.reentrar(app, clave, admitida);
            return false;
        }
    }

    switch (clasificar_url(direccion, productos.hosts_permitidos(), ganchos.es_enlace)) {
    case ClaseDeUrl::Enlace:
        seguir_enlace(app, limites, ganchos, direccion, clave, por_la_persona);
        return false;
    case ClaseDeUrl::Fuera:
        if (por_la_persona &&
            admitir_apertura(limites.aperturas, clave, app.tiempo_de_ejecucion().reloj().ahora()))
            (void)app.abridor().abrir_direccion(direccion_para_el_abridor(direccion));
        return false;
    case ClaseDeUrl::Dentro:
        if (!destino) return true;
        if (auto vista = app.vista(etiqueta_de_producto(*destino)))
            (void)vista->navegar(direccion.href());
        return false;
    case ClaseDeUrl::Rechazada:
        break;
    }
    return false;
}

} // namespace quenlora

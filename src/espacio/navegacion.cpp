/*
 * Decides where a product view's navigation goes and keeps the sliding-window limits behind those
 * decisions. decidir_navegacion_producto checks, in order, the account-deletion confirmation page,
 * the panel's "/entrar" re-entry page, and then the class given by clasificar_url. Every outcome
 * except an allowed in-view load returns false after starting its side effect. Re-entries, session
 * renewals and outside openings are counted per product key in maps held in Protegido and reached
 * through con. quitar_pasados trims old times before each count, and ahora_para lets a clock set
 * in the shared state replace the runtime's.
 */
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

// The host matches the build's domain itself or any subdomain of it. The dot check means that,
// with domain "ejemplo.com", "a.ejemplo.com" matches but "malejemplo.com" does not, because the
// character before the suffix is 'l'.
bool es_del_fabricante(std::string_view host) {
    const std::string_view dominio = configuracion::compilacion::dominio;
    return host == dominio || (host.size() > dominio.size() && host.ends_with(dominio) &&
                               host[host.size() - dominio.size() - 1] == '.');
}

// An https address of the panel's origin (a default port counts as written).
bool es_del_panel(const std::optional<url::Url>& panel, const url::Url& direccion) {
    return panel && direccion.esquema() == "https" && direccion.origen() == panel->origen();
}

// The panel address is parsed again on each call. When it does not parse, es_del_panel is false
// for every address, so neither the deletion nor the re-entry rule applies.
std::optional<url::Url> panel_de(Aplicacion& app) {
    auto panel = url::analizar(url_del_panel(app.sistema()));
    if (!panel) return std::nullopt;
    return std::move(*panel);
}

bool es_de_reentrada(const std::optional<url::Url>& panel, const url::Url& direccion) {
    if (!es_del_panel(panel, direccion)) return false;
    const std::string ruta = direccion.ruta();
    // "/entrar" and any path under "/entrar/" count, but "/entrarx" does not.
    return ruta == "/entrar" || ruta.starts_with("/entrar/");
}

// Drops the times `ventana` old or older (ages in whole seconds).
void quitar_pasados(std::deque<RelojMonotono::Instante>& lista, RelojMonotono::Instante ahora,
                    std::chrono::seconds ventana) {
    // Times are pushed in arrival order, so trimming stops at the first one still inside the
    // window. Ages are truncated to whole seconds: a time 60.9 s old counts as 60 and is dropped,
    // while one 59.9 s old is kept.
    while (!lista.empty() &&
           std::chrono::duration_cast<std::chrono::seconds>(ahora - lista.front()) >= ventana)
        lista.pop_front();
}

// At most `maximo` admitted per key within `ventana`; a refusal records nothing.
bool admitir_en_ventana(Protegido<std::map<std::string, std::deque<RelojMonotono::Instante>>>& t,
                        const std::string& clave, RelojMonotono::Instante ahora, std::size_t maximo,
                        std::chrono::seconds ventana) {
    return t.con([&](auto& tiempos) {
        // operator[] creates an empty list for a new key, so every key ever tried stays in the
        // map, even when it is refused.
        auto& lista = tiempos[clave];
        quitar_pasados(lista, ahora, ventana);
        if (lista.size() >= maximo) return false;
        lista.push_back(ahora);
        return true;
    });
}

// The name is percent-decoded and lower-cased before the comparison, so encoded or upper-case
// spellings such as "Subject" still count as fields.
bool es_campo_de_correo(std::string_view nombre) {
    std::string n = url::decodificar_porcentajes(nombre);
    for (char& c : n)
        c = ascii::a_minuscula(c);
    return n == "to" || n == "cc" || n == "subject" || n == "body";
}

// Now on the clock a limit was given, else on the runtime's.
RelojMonotono::Instante ahora_para(Aplicacion& app, const std::atomic<const RelojMonotono*>& dado) {
    // The pointer is loaded once, so the clock used cannot change in the middle of the call.
    const RelojMonotono* reloj = dado.load();
    return (reloj != nullptr ? *reloj : app.tiempo_de_ejecucion().reloj()).ahora();
}

// Whether the person started the navigation and the openings' limit of the view admits one more
// now. A link of the program acts as the person would in it, so it is held to the same rule as
// an outside address.
bool abre_la_persona(Aplicacion& app, AperturasRecientes& aperturas, const std::string& clave,
                     const Navegacion& navegacion) {
    // A navigation the person did not start is refused without being counted.
    if (!navegacion.por_la_persona) return false;
    return admitir_apertura(aperturas, clave, navegacion.gesto, ahora_para(app, aperturas.reloj));
}

} // namespace

ClaseDeUrl clasificar_url(const url::Url& direccion, const std::set<std::string>& hosts,
                          const std::function<bool(const url::Url&)>& es_enlace) {
    const std::string& esquema = direccion.esquema();
    // tel and mailto are classed as outside before any host check, because they carry no host to
    // match.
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
    // Name and value are compared exactly and case-sensitively. Any one pair among several is
    // enough, so "?x=1&pedida=1" qualifies.
    for (const auto& par : direccion.parametros())
        if (par.nombre == "pedida" && par.valor == "1") return true;
    return false;
}

bool es_pagina_de_reentrada(Aplicacion& app, std::string_view direccion) {
    auto leida = url::analizar(direccion);
    return leida && es_de_reentrada(panel_de(app), *leida);
}

bool admitir_reentrada(ReentradasRecientes& reentradas, const std::string& clave,
                       RelojMonotono::Instante ahora) {
    return admitir_en_ventana(reentradas.tiempos, clave, ahora, reentradas_por_ventana,
                              ventana_de_reentradas);
}

void devolver_reentrada(ReentradasRecientes& reentradas, const std::string& clave) {
    // find is used instead of operator[], so an unknown key is left alone and no entry is created.
    // Only the newest time is removed.
    reentradas.tiempos.con([&](auto& tiempos) {
        if (auto it = tiempos.find(clave); it != tiempos.end() && !it->second.empty())
            it->second.pop_back();
    });
}

bool admitir_renovacion(ReentradasRecientes& reentradas, const std::string& clave,
                        RelojMonotono::Instante ahora, bool por_si_sola) {
    return reentradas.renovaciones.con([&](auto& renovaciones) {
        // The person's renewals are recorded even past the bound, so they count against the next
        // automatic ones. With renewals at 0 s and 10 s, an automatic one at 30 s is refused. At
        // 61 s the first has aged out, so one remains and the automatic renewal is admitted,
        // unless a failed renewal was marked in the last 60 s.
        RenovacionesDeProducto& producto = renovaciones[clave];
        quitar_pasados(producto.tiempos, ahora, ventana_de_reentradas);
        const bool reciente_en_balde =
            producto.en_balde && std::chrono::duration_cast<std::chrono::seconds>(
                                     ahora - *producto.en_balde) < ventana_de_reentradas;
        if (por_si_sola && (reciente_en_balde || producto.tiempos.size() >= reentradas_por_ventana))
            return false;
        producto.tiempos.push_back(ahora);
        return true;
    });
}

void anotar_renovacion_en_balde(ReentradasRecientes& reentradas, const std::string& clave,
                                RelojMonotono::Instante ahora) {
    // Only the latest failed time is kept; each call overwrites the previous one.
    reentradas.renovaciones.con([&](auto& renovaciones) { renovaciones[clave].en_balde = ahora; });
}

bool admitir_apertura(AperturasRecientes& aperturas, const std::string& clave, std::uint32_t gesto,
                      RelojMonotono::Instante ahora) {
    return aperturas.por_vista.con([&](auto& por_vista) {
        AperturasDeUnaVista& vista = por_vista[clave];
        quitar_pasados(vista.tiempos, ahora, ventana_de_aperturas);
        // A new gesture value resets the per-gesture count. That count has no time window: after
        // three openings for one gesture, a fourth from the same gesture two seconds later is
        // still refused.
        const std::size_t del_gesto = gesto == vista.gesto ? vista.del_gesto : 0;
        if (vista.tiempos.size() >= aperturas_por_ventana || del_gesto >= aperturas_por_ventana)
            return false;
        vista.tiempos.push_back(ahora);
        vista.gesto = gesto;
        vista.del_gesto = del_gesto + 1;
        return true;
    });
}

std::string direccion_para_el_abridor(const url::Url& direccion) {
    if (direccion.esquema() != "mailto") return direccion.href();
    // The fields are kept as the page wrote them: a mail program reads "+" as itself.
    std::string campos;
    const std::string consulta = direccion.consulta_cruda().value_or("");
    std::string_view resto = consulta;
    while (!resto.empty()) {
        // When there is no '&', find returns npos and min clamps it to the size, so the last pair
        // is taken whole and remove_prefix empties the rest.
        const std::size_t fin = std::min(resto.find('&'), resto.size());
        const std::string_view par = resto.substr(0, fin);
        resto.remove_prefix(std::min(fin + 1, resto.size()));
        // The field name is the text before the first '='. A pair without '=' is its own name, so
        // a bare "to" is kept.
        if (!es_campo_de_correo(par.substr(0, par.find('=')))) continue;
        campos += campos.empty() ? "?" : "&";
        campos += par;
    }
    // Kept pairs are copied raw, so the recipients in the path and the field values keep the
    // page's own encoding.
    return "mailto:" + direccion.ruta() + campos;
}

bool decidir_navegacion_producto(Aplicacion& app, Productos& productos, LimitesDeNavegacion limites,
                                 const GanchosDeNavegacion& ganchos, const url::Url& direccion,
                                 const std::optional<std::string>& destino,
                                 const std::string& clave, const Navegacion& navegacion) {
    const std::optional<url::Url> panel = panel_de(app);

    // Only the deletion page's own view may end the session, so that no other product can sign
    // the person out by sending its view there.
    if (es_del_panel(panel, direccion) && direccion.ruta() == "/eliminar-cuenta" &&
        comprobar_baja_pedida(direccion) && productos.producto_activo() == clave_cuenta_eliminar &&
        clave == clave_cuenta_eliminar) {
        // The sign-out runs as a separate task, and the view is not allowed to load the
        // confirmation page.
        app.tiempo_de_ejecucion().lanzar([&app] { cerrar_sesion_tras_baja(app); });
        return false;
    }
    if (es_de_reentrada(panel, direccion)) {
        // Every re-entry page is blocked from loading, whether or not the limiter admits it. The
        // hook is told the verdict and decides what happens next.
        const bool admitida =
            admitir_reentrada(limites.reentradas, clave, ahora_para(app, limites.reentradas.reloj));
        if (ganchos.reentrar) ganchos.reentrar(app, clave, admitida);
        return false;
    }

    switch (clasificar_url(direccion, productos.hosts_permitidos(), ganchos.es_enlace)) {
    case ClaseDeUrl::Enlace:
        if (ganchos.atender_enlace && abre_la_persona(app, limites.aperturas, clave, navegacion))
            ganchos.atender_enlace(app, direccion);
        return false;
    case ClaseDeUrl::Fuera:
        if (abre_la_persona(app, limites.aperturas, clave, navegacion))
            (void)app.abridor().abrir_direccion(direccion_para_el_abridor(direccion));
        return false;
    case ClaseDeUrl::Dentro:
        // Without a destination, the current view loads the address itself. With one, the address
        // is sent to the named view and the new-window request is refused. If that view is
        // missing, nothing happens.
        if (!destino) return true;
        if (auto vista = app.vista(etiqueta_de_producto(*destino)))
            (void)vista->navegar(direccion.href());
        return false;
    case ClaseDeUrl::Rechazada:
        // A rejected address falls through to the final false.
        break;
    }
    return false;
}

} // namespace quenlora

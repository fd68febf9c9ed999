#include "espacio/navegacion.hpp"

#include "contexto/panel.hpp"
#include "espacio/productos.hpp"

namespace quenlora {

// Deep links, routes and the re-entry of products belong to sign-in and access; until they are
// wired here, a link of the program's own scheme and every route are refused, a re-entry is
// only announced on the application's bus, and a finished page load marks the product ready
// unless it is the panel's entry page, which goes on to the product.
GanchosDeNavegacion ganchos_de_navegacion() {
    GanchosDeNavegacion g;
    g.es_enlace = [](const url::Url&) { return false; };
    g.atender_enlace = [](Aplicacion&, const url::Url&) {};
    g.reentrar = [](Aplicacion& app, const std::string& clave, bool admitida) {
        app.anunciar("producto://reentrar", Json({{"clave", clave}, {"admitida", admitida}}));
    };
    g.ruta_valida = [](std::string_view) { return false; };
    g.al_cargar = [](Aplicacion& app, const std::string& clave, const EventoCarga& e) {
        if (e.fase != FaseDeCarga::terminada) return;
        auto direccion = url::analizar(e.direccion);
        auto panel = url::analizar(url_del_panel(app.sistema()));
        if (direccion && panel && direccion->origen() == panel->origen() &&
            direccion->ruta() == "/app/entrar")
            return;
        marcar_producto_listo(app, clave);
    };
    return g;
}

} // namespace quenlora

#include "acceso/enlaces.hpp"
#include "contexto/panel.hpp"
#include "espacio/navegacion.hpp"
#include "espacio/reentrada_de_productos.hpp"

namespace quenlora {

// A link of the program's own scheme that a product page follows is handled as a link that
// arrives from outside; a view sent to the panel's entry page is re-entered by a task; a
// route asked for inside a product is checked as an in-app path.
GanchosDeNavegacion ganchos_de_navegacion() {
    GanchosDeNavegacion g;
    g.es_enlace = [](const url::Url& direccion) { return leer_enlace(direccion).has_value(); };
    g.atender_enlace = [](Aplicacion& app, const url::Url& direccion) {
        atender_enlace(app, direccion);
    };
    g.reentrar = [](Aplicacion& app, const std::string& clave, bool admitida) {
        lanzar_reentrada(app, clave, admitida);
    };
    g.ruta_valida = [](std::string_view ruta) { return validar_ruta_relativa(ruta); };
    g.al_cargar = [](Aplicacion& app, const std::string& clave, const EventoCarga& e) {
        std::optional<std::string> host_del_panel;
        if (auto panel = url::analizar(url_del_panel(app.sistema())); panel && panel->host_crudo())
            host_del_panel = *panel->host_crudo();
        al_cargar_producto(app, clave, host_del_panel, e);
    };
    return g;
}

} // namespace quenlora

#include "acceso/enlaces.hpp"
#include "espacio/navegacion.hpp"
#include "espacio/reentrada_de_productos.hpp"

namespace quenlora {

// A link of the program's own scheme that a product page follows is handled as a link that
// arrives from outside; a view sent to the panel's entry page is re-entered by a task.
GanchosDeNavegacion ganchos_de_navegacion() {
    GanchosDeNavegacion g;
    g.es_enlace = [](const url::Url& direccion) { return leer_enlace(direccion).has_value(); };
    g.atender_enlace = [](Aplicacion& app, const url::Url& direccion) {
        atender_enlace(app, direccion);
    };
    g.reentrar = [](Aplicacion& app, const std::string& clave, bool admitida) {
        lanzar_reentrada(app, clave, admitida);
    };
    return g;
}

} // namespace quenlora

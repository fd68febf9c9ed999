#include "acceso/enlaces.hpp"
#include "espacio/navegacion.hpp"

namespace quenlora {

// A link of the program's own scheme that a product page follows is handled as a link that
// arrives from outside. Until the re-entry is wired here, it is only announced on the
// application's bus.
GanchosDeNavegacion ganchos_de_navegacion() {
    GanchosDeNavegacion g;
    g.es_enlace = [](const url::Url& direccion) { return leer_enlace(direccion).has_value(); };
    g.atender_enlace = [](Aplicacion& app, const url::Url& direccion) {
        atender_enlace(app, direccion);
    };
    g.reentrar = [](Aplicacion& app, const std::string& clave, bool admitida) {
        app.anunciar("producto://reentrar", Json({{"clave", clave}, {"admitida", admitida}}));
    };
    return g;
}

} // namespace quenlora

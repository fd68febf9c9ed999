#include "espacio/navegacion.hpp"

namespace quenlora {

// Deep links and the re-entry of products belong to sign-in and access; until they are wired
// here, a link of the program's own scheme is refused and a re-entry is only announced on the
// application's bus.
GanchosDeNavegacion ganchos_de_navegacion() {
    GanchosDeNavegacion g;
    g.es_enlace = [](const url::Url&) { return false; };
    g.atender_enlace = [](Aplicacion&, const url::Url&) {};
    g.reentrar = [](Aplicacion& app, const std::string& clave, bool admitida) {
        app.anunciar("producto://reentrar", Json({{"clave", clave}, {"admitida", admitida}}));
    };
    return g;
}

} // namespace quenlora

#include "espacio/catalogo.hpp"

#include "contexto/panel.hpp"

namespace quenlora {

std::expected<void, ErrorApp> ver_catalogo_en_la_web(Aplicacion& app) {
    std::string url = url_del_panel(app.sistema()) + "/contratar";
    if (auto hecho = app.abridor().abrir_direccion(url); !hecho)
        return std::unexpected(
            ErrorApp::interno("no se pudo abrir el navegador: " + hecho.error()));
    return {};
}

} // namespace quenlora

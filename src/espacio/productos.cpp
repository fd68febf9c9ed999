#include "espacio/productos.hpp"

#include "contexto/configuracion.hpp"

#include <string>
#include <system_error>

namespace quenlora {

std::expected<void, ErrorApp> enfocar_producto(Aplicacion& app, Productos& productos) {
    auto activo = productos.vistas.con([](EstadoDeVistas& v) { return v.activo; });
    if (!activo) return {};
    auto vista = app.vista(std::string(prefijo_vista_producto) + *activo);
    if (!vista) return {};
    if (auto hecho = vista->enfocar(); !hecho)
        return std::unexpected(ErrorApp::interno(hecho.error()));
    return {};
}

void cerrar_todos_los_productos(Aplicacion& app, Productos& productos) {
    for (const auto& vista : app.vistas()) {
        std::string etiqueta = vista->etiqueta();
        if (etiqueta.size() > prefijo_vista_producto.size() &&
            etiqueta.starts_with(prefijo_vista_producto))
            (void)vista->cerrar();
    }
    productos.vistas.con([](EstadoDeVistas& v) {
        v.activo.reset();
        v.abiertos.clear();
        v.cargados.clear();
        v.oculto = false;
    });
}

std::optional<std::filesystem::path> ruta_ultimo_producto(Aplicacion& app) {
    const auto& carpeta = app.carpetas().configuracion;
    if (!carpeta) return std::nullopt;
    return *carpeta / "ultimo-producto";
}

void limpiar_tras_cerrar_sesion(Aplicacion& app, Productos& productos) {
    cerrar_todos_los_productos(app, productos);
    if (auto ruta = ruta_ultimo_producto(app)) {
        std::error_code ec;
        std::filesystem::remove(*ruta, ec);
    }
    if (auto principal = app.vista(configuracion::etiqueta_principal))
        (void)principal->borrar_datos_de_navegacion();
}

} // namespace quenlora

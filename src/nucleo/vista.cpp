#include "nucleo/vista.hpp"

#include <system_error>

#include "espacio/productos.hpp"

namespace quenlora {

void mostrar_ventana_principal(Aplicacion& app) {
    auto ventana = app.ventana("main");
    if (!ventana) return;
    (void)ventana->desminimizar();
    (void)ventana->mostrar();
    (void)ventana->enfocar();
}

void limpiar_tras_cerrar_sesion(Aplicacion& app, Productos& productos) {
    cerrar_todos_los_productos(app, productos);
    if (auto ruta = ruta_ultimo_producto(app)) {
        std::error_code ec;
        std::filesystem::remove(*ruta, ec);
    }
    if (auto principal = app.vista("main")) (void)principal->borrar_datos_de_navegacion();
}

} // namespace quenlora

#include "app/arranque.hpp"

namespace quenlora {

// Where start-up meets the parts of the program that other subsystems build.
ServiciosDeArranque servicios_del_programa() {
    ServiciosDeArranque servicios;
    servicios.tablas = tablas_integradas();
    // The unread-mail task and the handling of handed-over links come with the product
    // workspace and the deep-link handling.
    servicios.vigilar_correo = nullptr;
    servicios.atender_enlaces_recibidos = nullptr;
    return servicios;
}

} // namespace quenlora

#include "acceso/enlaces.hpp"
#include "app/arranque.hpp"

namespace quenlora {

// Where start-up meets the parts of the program that other subsystems build.
ServiciosDeArranque servicios_del_programa() {
    ServiciosDeArranque servicios;
    servicios.tablas = tablas_integradas();
    // The unread-mail task comes with the product workspace.
    servicios.vigilar_correo = nullptr;
    servicios.atender_enlaces_recibidos = atender_enlaces_recibidos;
    return servicios;
}

} // namespace quenlora

#include "app/arranque.hpp"
#include "espacio/correo.hpp"

namespace quenlora {

// Where start-up meets the parts of the program that other subsystems build.
ServiciosDeArranque servicios_del_programa() {
    ServiciosDeArranque servicios;
    servicios.tablas = tablas_integradas();
    servicios.vigilar_correo = [](Aplicacion& app) { vigilar_correo(app); };
    // The handling of handed-over links comes with the deep-link handling.
    servicios.atender_enlaces_recibidos = nullptr;
    return servicios;
}

} // namespace quenlora

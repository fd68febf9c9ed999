#include "acceso/enlaces.hpp"
#include "acceso/sesion.hpp"
#include "app/arranque.hpp"
#include "espacio/correo.hpp"

namespace quenlora {

// Where start-up meets the parts of the program that other subsystems build.
ServiciosDeArranque servicios_del_programa() {
    ServiciosDeArranque servicios;
    servicios.tablas = tablas_integradas();
    servicios.vigilar_correo = [](Aplicacion& app) { vigilar_correo(app); };
    servicios.atender_enlaces_recibidos = atender_enlaces_recibidos;
    servicios.adelantar_sesion = adelantar_sesion_actual;
    return servicios;
}

} // namespace quenlora

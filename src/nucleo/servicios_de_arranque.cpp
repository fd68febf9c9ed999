#include "nucleo/lib.hpp"

namespace quenlora {

// Where start-up meets the parts of the program that other subsystems build.
ServiciosDeArranque servicios_del_programa() {
    ServiciosDeArranque servicios;
    servicios.tablas = [](Idioma) { return std::string_view("{}"); };
    servicios.vigilar_correo = nullptr;
    servicios.atender_enlaces_recibidos = nullptr;
    return servicios;
}

} // namespace quenlora

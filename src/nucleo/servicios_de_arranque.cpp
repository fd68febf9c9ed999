#include "contexto/traducciones.hpp"
#include "nucleo/lib.hpp"

namespace quenlora {

// Where start-up meets the parts of the program that other subsystems build.
ServiciosDeArranque servicios_del_programa() {
    ServiciosDeArranque servicios;
    servicios.tablas = [](Idioma idioma) {
        switch (idioma) {
        case Idioma::en:
            return traducciones::tabla("en");
        case Idioma::ca:
            return traducciones::tabla("ca");
        case Idioma::es:
            break;
        }
        return traducciones::tabla("es");
    };
    // The unread-mail task and the handling of handed-over links come with the product
    // workspace and the deep-link handling.
    servicios.vigilar_correo = nullptr;
    servicios.atender_enlaces_recibidos = nullptr;
    return servicios;
}

} // namespace quenlora

#include "plataforma/linux/verificacion_linux.hpp"

namespace quenlora::escritorio {

bool VerificacionLinux::disponible() {
    return false;
}

ResultadoVerificacion VerificacionLinux::verificar(const Ventana*, std::string_view) {
    return ResultadoVerificacion::NoDisponible;
}

} // namespace quenlora::escritorio

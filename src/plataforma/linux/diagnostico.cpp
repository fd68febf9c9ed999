#include "plataforma/linux/diagnostico.hpp"

#include <string>

namespace quenlora::escritorio {

void anotar_diagnostico(GLogLevelFlags nivel, std::string_view texto) {
    const std::string mensaje(texto);
    g_log_structured(dominio_de_diagnostico, nivel, "MESSAGE", "%s", mensaje.c_str());
}

} // namespace quenlora::escritorio

#pragma once
// User verification on Linux. There is no system-wide verifier here that answers "this is the
// person at the device" the way the lock needs, so the device reports none: the lock on open
// then never locks, and the commands that need a verification answer that none is available.

#include "plataforma/verificacion.hpp"

namespace quenlora::escritorio {

class VerificacionLinux final : public Verificacion {
  public:
    bool disponible() override;
    ResultadoVerificacion verificar(const Ventana* ventana, std::string_view mensaje) override;
};

} // namespace quenlora::escritorio

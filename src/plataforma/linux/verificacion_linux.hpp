#pragma once
// User verification on Linux through polkit: the desktop's authentication agent asks the person
// at the device to prove who they are (password, fingerprint or smart card, as they have set
// it up) for an action of the program's own that is never kept, so every verification prompts.
// The action is shipped in the program's .policy file; without it installed, no verification
// is available.

#include <mutex>
#include <string_view>

#include "plataforma/verificacion.hpp"

namespace quenlora::escritorio {

// The program's polkit action, as its .policy file declares it.
inline constexpr std::string_view accion_de_verificacion = "com.quenlora.website.verificar";

class VerificacionLinux final : public Verificacion {
  public:
    // `Disponible` when the authority on the system bus knows the action, a check without
    // interaction answers that a challenge is possible and an authentication agent is
    // registered that could show it (for this process's login session or the process itself);
    // `Ausente` when the bus says there is no authority, the action is unknown, no challenge
    // would be offered or no agent could show one; `Desconocida` for any other failure.
    Disponibilidad disponible() override;
    // The prompt shows the action's own message: polkit lets no unprivileged caller set it, or
    // name a parent window, per call.
    ResultadoVerificacion verificar(const Ventana* ventana, std::string_view mensaje) override;

  private:
    std::mutex sondeo_;
};

} // namespace quenlora::escritorio

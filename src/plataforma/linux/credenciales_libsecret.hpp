#pragma once
// The user's secret store on Linux: the freedesktop Secret Service (GNOME Keyring, KWallet)
// reached through libsecret. Each entry is one item of the default collection, found by the
// attributes "service" and "account", and read from there alone; a write deletes the copies
// that other, open collections still hold. With no service reachable every operation fails with
// its description; nothing is ever kept in a plain file instead. An entry in a locked collection
// is unlocked through the service's own prompt where the caller allows it; one that stays locked
// is a failure, never a missing entry.

#include <string_view>

#include "plataforma/credenciales.hpp"

namespace quenlora::escritorio {

class CredencialesLibsecret final : public Credenciales {
  public:
    std::expected<std::optional<std::string>, std::string>
    leer(std::string_view servicio, std::string_view entrada, Desbloqueo desbloqueo) override;
    std::expected<void, std::string> guardar(std::string_view servicio, std::string_view entrada,
                                             std::string_view valor,
                                             Desbloqueo desbloqueo) override;
    std::expected<void, std::string> borrar(std::string_view servicio, std::string_view entrada,
                                            Desbloqueo desbloqueo) override;
    std::expected<void, std::string> comprobar_escritura(Desbloqueo desbloqueo) override;
};

} // namespace quenlora::escritorio

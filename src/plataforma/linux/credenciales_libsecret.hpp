#pragma once
// The user's secret store on Linux: the freedesktop Secret Service (GNOME Keyring, KWallet)
// reached through libsecret. Each entry is one item of the default collection, found by the
// attributes "service" and "account". With no service reachable every operation fails with
// its description; nothing is ever kept in a plain file instead.

#include <string_view>

#include "plataforma/credenciales.hpp"

namespace quenlora::escritorio {

// How the description of a failure begins when no Secret Service answered at all (no session
// bus, none installed, or one that went away); libsecret's own words follow.
inline constexpr std::string_view sin_almacen =
    "ningún almacén de secretos responde en este escritorio (la sesión se guarda en un Secret "
    "Service, como GNOME Keyring)";

class CredencialesLibsecret final : public Credenciales {
  public:
    std::expected<std::optional<std::string>, std::string> leer(std::string_view servicio,
                                                                std::string_view entrada) override;
    std::expected<void, std::string> guardar(std::string_view servicio, std::string_view entrada,
                                             std::string_view valor) override;
    std::expected<void, std::string> borrar(std::string_view servicio,
                                            std::string_view entrada) override;
};

} // namespace quenlora::escritorio

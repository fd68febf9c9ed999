#pragma once
// The user's secret store: texts kept under a service and an entry name across runs.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace quenlora {

class Credenciales {
  public:
    virtual ~Credenciales() = default;
    // None when the entry does not exist; the error is the store's description.
    virtual std::expected<std::optional<std::string>, std::string>
    leer(std::string_view servicio, std::string_view entrada) = 0;
    // Creates the entry or replaces its value; a failed write leaves the old value.
    virtual std::expected<void, std::string>
    guardar(std::string_view servicio, std::string_view entrada, std::string_view valor) = 0;
    // Succeeds also when the entry did not exist.
    virtual std::expected<void, std::string> borrar(std::string_view servicio,
                                                    std::string_view entrada) = 0;
};

} // namespace quenlora

/*
 * An interface that shows a desktop notification with a title and body; a failure comes back as
 * text.
 */
#pragma once
// Desktop notifications.

#include <expected>
#include <string>
#include <string_view>

namespace quenlora {

class Notificaciones {
  public:
    virtual ~Notificaciones() = default;
    virtual std::expected<void, std::string> mostrar(std::string_view titulo,
                                                     std::string_view cuerpo) = 0;
};

} // namespace quenlora

#pragma once
// Desktop notifications through libnotify (the freedesktop notification service).

#include "plataforma/notificaciones.hpp"

namespace quenlora::escritorio {

class NotificacionesLibnotify final : public Notificaciones {
  public:
    // Fails with the service's text when no notification service answers; callers that
    // only inform ignore it.
    std::expected<void, std::string> mostrar(std::string_view titulo,
                                             std::string_view cuerpo) override;
};

} // namespace quenlora::escritorio

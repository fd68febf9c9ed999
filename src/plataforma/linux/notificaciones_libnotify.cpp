/*
 * Shows one desktop notification through libnotify, which is set up once per process under the
 * product's name.
 */
#include "plataforma/linux/notificaciones_libnotify.hpp"

#include <mutex>
#include <string>

#include <libnotify/notify.h>

#include "contexto/configuracion.hpp"

namespace quenlora::escritorio {

std::expected<void, std::string> NotificacionesLibnotify::mostrar(std::string_view titulo,
                                                                  std::string_view cuerpo) {
    static std::once_flag iniciada;
    static bool lista = false;
    // call_once makes the setup run only once, even with several threads calling. If notify_init
    // fails, lista stays false, and every later call fails at once without trying again.
    std::call_once(iniciada, [] {
        lista = notify_init(std::string(configuracion::nombre_producto).c_str()) == TRUE;
    });
    if (!lista) return std::unexpected(std::string("no se pudo iniciar libnotify"));
    NotifyNotification* aviso =
        notify_notification_new(std::string(titulo).c_str(), std::string(cuerpo).c_str(), nullptr);
    GError* error = nullptr;
    const bool mostrada = notify_notification_show(aviso, &error) == TRUE;
    // The reference is dropped whether or not the notification was shown.
    g_object_unref(aviso);
    if (mostrada) return {};
    // The error's message is copied before the error is freed.
    std::string texto = error != nullptr ? error->message : "no se pudo mostrar el aviso";
    if (error != nullptr) g_error_free(error);
    return std::unexpected(texto);
}

} // namespace quenlora::escritorio

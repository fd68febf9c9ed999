#pragma once
// The unread-mail task: asks the mail product how many messages the signed-in person has not
// read, at most once a minute and only with a valid session cookie of the mail product, and
// tells the person with a desktop notification when the count rises while the window is away.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/http.hpp"
#include "espacio/correo_estado.hpp"
#include "plataforma/aplicacion.hpp"

namespace quenlora {

// Where the task asks and with which client. The program's own is `destino_del_correo()`.
struct DestinoCorreo {
    std::string url;
    OpcionesClienteHttp opciones;
};

// https on the mail product's host, path "/api/no-leidos"; a client of its own with a
// 15-second time-out that follows no redirect.
DestinoCorreo destino_del_correo();

inline constexpr std::chrono::seconds intervalo_del_correo{60};

// The task's body: runs until the endpoint answers 404, its client cannot be built, or the
// runtime closes. Never on the main thread: it waits for the browser's cookie answers.
void vigilar_correo(Aplicacion& app, const DestinoCorreo& destino = destino_del_correo());

// (signed-in e-mail, raw cookie value) of the first valid "correo_sesion" cookie that the main
// web view holds for `url`; none without a person, a mail product or such a cookie.
std::optional<std::pair<std::string, std::string>> leer_cookie_correo(Aplicacion& app,
                                                                      const std::string& url);

// Whether the cookie's content (a form-encoded JSON record, then "." and a signature that is
// not examined) belongs to `correo`, ignoring ASCII case, and expires after `ahora_ms`.
bool validar_cookie_correo(std::string_view valor, std::string_view correo, std::uint64_t ahora_ms);

// The count in the endpoint's answer: a JSON record with a whole number "total" of at most
// 2^53 - 1; none for anything else.
std::optional<std::uint64_t> leer_total_no_leidos(std::string_view cuerpo);

// Publishes one outcome: (e-mail, count), or unknown. With `avisar`, a rise is told with a
// notification when the main window is not visible.
void actualizar_no_leidos(Aplicacion& app, Monitor& monitor,
                          const std::optional<std::pair<std::string, std::uint64_t>>& resultado,
                          bool avisar);

// The desktop notification for `total` unread messages, in the person's language.
void notificar_no_leidos(Aplicacion& app, std::uint64_t total);

} // namespace quenlora

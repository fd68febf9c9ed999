#pragma once
// The values that survive a restart outside the settings files: entries of the user's secret
// store under the application's identifier. A store failure other than a missing entry comes
// back as "interno" with the text "llavero: " and the store's description, and its cause
// (`sin_almacen` or `almacen_cerrado`) for the screens.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "contexto/configuracion.hpp"
#include "nucleo/error.hpp"
#include "plataforma/credenciales.hpp"

namespace quenlora {

inline constexpr std::string_view servicio_del_llavero = configuracion::identificador;
// The refresh token last answered by the panel.
inline constexpr std::string_view entrada_refresco = "panel-refresh";
// "1" while the lock on open is switched on.
inline constexpr std::string_view entrada_bloqueo = "bloqueo-al-abrir";

// Each call may bring the store's prompt to unlock it only with `preguntando`, which is for the
// person's own action (the start, a click); work that goes on by itself passes `sin_preguntar`
// and meets a locked store as the failure `almacen_cerrado`.
//
// The stored text, or none when the entry does not exist.
std::expected<std::optional<std::string>, ErrorApp>
leer_credencial(Credenciales& llavero, std::string_view entrada, Desbloqueo desbloqueo);
// Creates the entry or replaces its value.
std::expected<void, ErrorApp> guardar_credencial(Credenciales& llavero, std::string_view entrada,
                                                 std::string_view valor, Desbloqueo desbloqueo);
// Succeeds only when no copy is left, also when the entry did not exist.
std::expected<void, ErrorApp> borrar_credencial(Credenciales& llavero, std::string_view entrada,
                                                Desbloqueo desbloqueo);
// Fails as above when a new entry could not be written now because the store is locked.
std::expected<void, ErrorApp> comprobar_escritura(Credenciales& llavero, Desbloqueo desbloqueo);

} // namespace quenlora

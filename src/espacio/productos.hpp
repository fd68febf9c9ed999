#pragma once
// Product views seen from the rest of the program: focus, closing all of them, and where the
// last opened product is kept.

#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>

#include "espacio/productos_estado.hpp"
#include "nucleo/error.hpp"
#include "plataforma/aplicacion.hpp"

namespace quenlora {

inline constexpr std::string_view prefijo_vista_producto = "producto-";

// Gives the keyboard back to the active product's view; nothing when there is no active
// product or its view is gone.
std::expected<void, ErrorApp> enfocar_producto(Aplicacion& app, Productos& productos);

// Closes every product view (each failure ignored) and forgets which are open, active and
// loaded, and that the area was hidden; the zone, hosts, views being created, request number,
// product list and zoom stay.
void cerrar_todos_los_productos(Aplicacion& app, Productos& productos);

// After the session was emptied: closes every product view, deletes "ultimo-producto" and
// clears the browsing data that all web views share. Every failure is ignored.
void limpiar_tras_cerrar_sesion(Aplicacion& app, Productos& productos);

// "ultimo-producto" in the configuration folder, or none when that folder is unknown.
std::optional<std::filesystem::path> ruta_ultimo_producto(Aplicacion& app);

} // namespace quenlora

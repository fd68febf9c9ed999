#pragma once
// The person's products: fetching the list from the web panel, keeping it with the hosts that
// product views may use, and finding one product by its key.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "acceso/sesion_estado.hpp"
#include "base/json.hpp"
#include "espacio/productos_estado.hpp"
#include "nucleo/error.hpp"
#include "plataforma/aplicacion.hpp"

namespace quenlora {

// The key of the account-deletion page, opened as if it were a product.
inline constexpr std::string_view clave_cuenta_eliminar = "cuenta-eliminar";

// The panel's answer, keeping only the products at an absolute https address with a host, in
// the panel's order; an unreadable answer is "interno" with the reader's text.
std::expected<std::vector<Producto>, ErrorApp> leer_respuesta_productos(std::string_view cuerpo);

// Command body: fetches the list with the access token, then stores the allowed hosts (each
// kept product's host and the panel's) and the list, wakes the mail task and answers the
// list. A failure stores nothing. `automatica`: the interface asks by itself (a retry after a
// failure), so a renewal on the way never brings the secret store's prompt.
std::expected<Json, ErrorApp> productos_de_la_persona(Aplicacion& app, Sesion& sesion,
                                                      Productos& productos, bool automatica);

// The account-deletion page of the panel as a product; never part of the list.
Producto producto_eliminar_cuenta(Aplicacion& app);

// The first stored product with this key, byte for byte; "cuenta-eliminar" is the pseudo
// product even before any list was fetched.
std::expected<Producto, ErrorApp> buscar_producto(Aplicacion& app, Productos& productos,
                                                  std::string_view clave);

} // namespace quenlora

#pragma once
// The records the web panel sends about the person's products: a product, the product-list
// answer and the entry ticket. All strict: a repeated key, a missing required key, a value of
// another type or anything after the JSON value makes the whole text unreadable.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.hpp"
#include "espacio/productos_estado.hpp"

namespace quenlora {

// An object with `clave`, `nombre`, `url` (texts) and `icono`, `servicio` (text, null or
// absent), other keys skipped; or an array of exactly those five values in order. The key is
// taken as sent: no format rule applies to it here.
std::expected<Producto, std::string> producto_desde_json(const Json& valor);

// The five keys in order; an absent `icono` or `servicio` is null.
Json serializar_producto(const Producto& producto);
Json serializar_productos(const std::vector<Producto>& productos);

// The panel's product list: {"productos": [...]} or [[...]].
std::expected<std::vector<Producto>, std::string> leer_respuesta(std::string_view cuerpo);

// The panel's entry ticket: {"ticket": "..."} or ["..."].
std::expected<std::string, std::string> leer_ticket_entrada(std::string_view cuerpo);

} // namespace quenlora

/*
 * Converts the panel's JSON into Producto records and back. `leer_envoltorio` parses the whole
 * text with repeated keys rejected, then reads a record of one field through the given value
 * reader. The list answer and the entry ticket are read this way. `producto_desde_json` maps five
 * schema fields onto Producto members by position. Serialising writes the same five keys, in the
 * same order.
 */
#include "espacio/producto.hpp"

#include <array>

#include "base/json_registro.hpp"

namespace quenlora {
namespace {

// A record of one field, read from the whole text.
template <class T, class F>
std::expected<T, std::string> leer_envoltorio(std::string_view cuerpo, std::string_view registro,
                                              std::string_view campo, F leer_valor) {
    // Parses the whole body, rejecting repeated keys, before the record is looked at.
    auto valor = json::leer(cuerpo, json::Repetidas::rechazar);
    if (!valor) return std::unexpected(valor.error());
    // The wrapper record has exactly one field, named by `campo`.
    const std::array<json::Campo, 1> campos = {{{campo}}};
    T leido{};
    // The value read for the field goes into `leido`, which is returned only if the whole record
    // reads without error.
    auto r = json::leer_registro(*valor, registro, campos, [&](std::size_t, const Json& v) {
        return json::en_campo(json::guardar_en(leer_valor(v), leido), campo);
    });
    if (!r) return std::unexpected(r.error());
    return leido;
}

} // namespace

std::expected<Producto, std::string> producto_desde_json(const Json& valor) {
    constexpr auto omitible = json::Presencia::omitible_en_objeto;
    // `campos` and `miembros` must stay in the same order, because the i-th field fills the i-th
    // member. Only `icono` and `servicio` may be missing from an object.
    static constexpr std::array<json::Campo, 5> campos = {
        {{"clave"}, {"nombre"}, {"url"}, {"icono", omitible}, {"servicio", omitible}}};
    static constexpr auto miembros = std::make_tuple(
        &Producto::clave, &Producto::nombre, &Producto::url, &Producto::icono, &Producto::servicio);
    return json::leer_segun_esquema<Producto>(valor, "Producto", campos, miembros);
}

Json serializar_producto(const Producto& producto) {
    Json j = Json::object();
    j["clave"] = producto.clave;
    j["nombre"] = producto.nombre;
    j["url"] = producto.url;
    // An absent optional is written as null, not left out, so the output always has all five keys.
    j["icono"] = producto.icono ? Json(*producto.icono) : Json(nullptr);
    j["servicio"] = producto.servicio ? Json(*producto.servicio) : Json(nullptr);
    return j;
}

Json serializar_productos(const std::vector<Producto>& productos) {
    Json lista = Json::array();
    for (const auto& p : productos)
        lista.push_back(serializar_producto(p));
    return lista;
}

std::expected<std::vector<Producto>, std::string> leer_respuesta(std::string_view cuerpo) {
    // Each element of the list is read with `producto_desde_json`; one bad element fails the whole
    // answer.
    return leer_envoltorio<std::vector<Producto>>(
        cuerpo, "Respuesta", "productos",
        [](const Json& v) { return json::como_lista(v, producto_desde_json); });
}

std::expected<std::string, std::string> leer_ticket_entrada(std::string_view cuerpo) {
    return leer_envoltorio<std::string>(cuerpo, "TicketEntrada", "ticket",
                                        [](const Json& v) { return json::como_texto(v); });
}

} // namespace quenlora

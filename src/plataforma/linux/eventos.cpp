/*
 * Keeps a page's listeners as a map from listener id to event name, and checks the arguments a
 * page sends to add or remove one.
 */
#include "plataforma/linux/eventos.hpp"

#include <algorithm>

#include "base/ascii.hpp"

namespace quenlora::escritorio {
namespace {

// Event names as the shell accepts them: letters, digits, "-", "/", ":" and "_".
bool nombre_valido(std::string_view nombre) {
    // An empty name, or one of 201 characters or more, is refused before any character is checked.
    if (nombre.empty() || nombre.size() > 200) return false;
    return std::all_of(nombre.begin(), nombre.end(), [](char c) {
        return ascii::es_alfanumerico(c) || c == '-' || c == '/' || c == ':' || c == '_';
    });
}

} // namespace

void Oyentes::escuchar(std::string evento, std::uint64_t id) {
    por_id_[id] = std::move(evento);
}

void Oyentes::dejar(std::uint64_t id) {
    por_id_.erase(id);
}

// This is a linear search over all listeners. Several ids may name the same event, and one of them
// is enough.
bool Oyentes::escucha(std::string_view evento) const {
    return std::any_of(por_id_.begin(), por_id_.end(),
                       [&](const auto& par) { return par.second == evento; });
}

std::expected<PeticionDeOyente, std::string> leer_peticion_de_oyente(const Json& argumentos) {
    if (!argumentos.is_object()) return std::unexpected(std::string("argumentos no válidos"));
    auto evento = argumentos.find("evento");
    auto id = argumentos.find("id");
    if (evento == argumentos.end() || !evento->is_string() ||
        !nombre_valido(evento->get_ref<const std::string&>()))
        return std::unexpected(std::string("nombre de evento no válido"));
    // The id must be a JSON integer that fits a uint64. A signed value passes only when it is not
    // negative, so -1 is refused rather than wrapping round.
    if (id == argumentos.end() || !id->is_number_integer() ||
        (!id->is_number_unsigned() && id->get<std::int64_t>() < 0))
        return std::unexpected(std::string("identificador de oyente no válido"));
    return PeticionDeOyente{evento->get<std::string>(), id->get<std::uint64_t>()};
}

} // namespace quenlora::escritorio

/*
 * Builds the permission manifest of the own commands: one allow entry per command, then one deny
 * entry per command, so 47 commands give 94 entries.
 */
#include "contexto/permisos.hpp"

#include <algorithm>

namespace quenlora::permisos {

std::string identificador(std::string_view prefijo, std::string_view comando) {
    std::string id(prefijo);
    id += '-';
    id += comando;
    // Replacement starts at the added "-", so only the command's underscores change: "allow" and
    // "abrir_cajon" give "allow-abrir-cajon".
    std::replace(id.begin() + static_cast<std::ptrdiff_t>(prefijo.size()), id.end(), '_', '-');
    return id;
}

std::vector<Permiso> manifiesto_propio() {
    std::vector<Permiso> manifiesto;
    manifiesto.reserve(2 * comandos_propios.size());
    for (std::string_view c : comandos_propios)
        manifiesto.push_back({identificador("allow", c), {std::string(c)}, {}});
    for (std::string_view c : comandos_propios)
        manifiesto.push_back({identificador("deny", c), {}, {std::string(c)}});
    return manifiesto;
}

} // namespace quenlora::permisos

/*
 * Builds the start scripts of product views by filling text templates through the bridge's
 * template filler. The till bridge gets its origin, path, path prefix and global names. The update
 * script gets a version cut down to plain characters and a bounded length.
 */
#include "espacio/scripts_de_producto.hpp"

#include "contexto/configuracion.hpp"
#include "nucleo/puente.hpp"
#include "plataforma/vista_web.hpp"

namespace quenlora {

namespace scripts {
extern const std::string_view plantilla_puente_caja;
extern const std::string_view plantilla_armazon;
} // namespace scripts

// Walks the text once, keeps only letters, digits, dots and dashes, and stops once 24 are kept;
// for example "1.2.3+build 7" gives "1.2.3build7".
std::string version_reducida(std::string_view version) {
    std::string kept;
    for (char c : version) {
        if (kept.size() == 24) break;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '.' || c == '-')
            kept.push_back(c);
    }
    return kept;
}

std::string script_puente_caja(std::string_view origen) {
    // The till path with a trailing slash, so "/tpv" gives "/tpv/".
    const std::string prefijo = std::string(ruta_de_caja) + "/";
    return puente::rellenar_plantilla(scripts::plantilla_puente_caja,
                                      {{"@ORIGEN_CAJA@", origen},
                                       {"@RUTA_CAJA@", ruta_de_caja},
                                       {"@PREFIJO_CAJA@", prefijo},
                                       {"@GLOBAL@", global_de_la_pagina},
                                       {"@INTERNO@", global_interno_del_puente}});
}

std::string script_puente_caja() {
    return script_puente_caja("https://" + std::string(configuracion::host_facturacion));
}

std::string crear_script_armazon(std::string_view version) {
    const std::string reducida = version_reducida(version);
    return puente::rellenar_plantilla(scripts::plantilla_armazon, {{"@VERSION@", reducida}});
}

} // namespace quenlora

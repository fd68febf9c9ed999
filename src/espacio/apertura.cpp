#include "espacio/apertura.hpp"

#include "base/utf8.hpp"
#include "espacio/scripts_de_producto.hpp"

namespace quenlora {

std::string agente_de_producto(std::string_view agente, std::string_view version) {
    const std::string sufijo =
        "QuenloraApp/" + version_reducida(version) + " QuenloraPlat/escritorio";
    const std::string leido = utf8::decodificar_con_perdida(agente);
    std::string base;
    std::size_t caracteres = 0;
    for (char32_t c : utf8::Escalares(leido)) {
        if (caracteres == 400) break;
        if (utf8::es_control(c)) continue;
        utf8::anadir(base, c);
        ++caracteres;
    }
    // Trailing white space goes; leading white space stays.
    std::size_t fin = 0;
    for (auto it = utf8::Escalares(base).begin(); it != utf8::Escalares(base).end(); ++it) {
        std::size_t siguiente = it.posicion();
        utf8::leer(base, siguiente);
        if (!utf8::es_espacio_blanco(*it)) fin = siguiente;
    }
    if (fin == 0) return sufijo;
    base.resize(fin);
    return base + " " + sufijo;
}

} // namespace quenlora

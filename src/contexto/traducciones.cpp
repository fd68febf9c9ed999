/*
 * Picks an embedded translation table by exact language code. "en" and "ca" get their own tables;
 * anything else, including "en-US" or "EN", gets the es table.
 */
#include "contexto/traducciones.hpp"

namespace quenlora::traducciones {

namespace incrustadas {
extern const std::string_view es;
extern const std::string_view en;
extern const std::string_view ca;
} // namespace incrustadas

std::string_view tabla(std::string_view idioma) {
    if (idioma == "en") return incrustadas::en;
    if (idioma == "ca") return incrustadas::ca;
    return incrustadas::es;
}

} // namespace quenlora::traducciones

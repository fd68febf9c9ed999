/*
 * Derives the program's per-user folders from the environment, under its fixed identifier.
 */
#include "contexto/configuracion.hpp"

namespace quenlora::configuracion {

Carpetas carpetas_de_la_app(const Entorno& entorno) {
    return carpetas_xdg(entorno, identificador);
}

} // namespace quenlora::configuracion

/*
 * Prints the product name and version to standard error, then exits with 0.
 */
#include <cstdio>

#include "contexto/configuracion.hpp"

int main() {
    std::fprintf(stderr, "%s %s\n", quenlora::configuracion::nombre_producto.data(),
                 quenlora::configuracion::version.data());
    return 0;
}

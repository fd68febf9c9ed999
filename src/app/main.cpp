/*
 * Linux entry point: records the working directory, builds the GTK shell from the embedded
 * interface table, the argument vector, the process environment and the executable's path, then
 * hands it to `principal`, which never returns.
 */
#include <string>
#include <vector>

#include <unistd.h>

#include "app/arranque.hpp"
#include "contexto/recursos.hpp"
#include "plataforma/linux/shell_gtk.hpp"
#include "plataforma/linux/sistema_linux.hpp"

namespace quenlora::recursos {
// The embedded interface, generated from its build when the program is built.
const Tabla& tabla_de_la_interfaz();
} // namespace quenlora::recursos

int main(int argc, char** argv) {
    std::string directorio;
    // With a null buffer and size 0, getcwd allocates a buffer of the needed size that must be
    // freed; if it fails, the directory stays empty.
    if (char* actual = ::getcwd(nullptr, 0)) {
        directorio = actual;
        ::free(actual);
    }
    quenlora::escritorio::ShellGtk shell({
        .tabla = &quenlora::recursos::tabla_de_la_interfaz(),
        .argumentos = std::vector<std::string>(argv, argv + argc),
        .directorio = std::move(directorio),
        .entorno = quenlora::entorno_del_proceso(),
        .programa = quenlora::escritorio::ruta_del_ejecutable(),
    });
    quenlora::principal(shell);
}

// Runs the Linux verifier as another user, for the polkit tests: root is always authorized,
// so the subject under test must not be root. Drops to the uid and gid given as its one
// argument, then answers each line of its standard input: "disponible" with the availability
// ("Disponible", "Ausente", "Desconocida"), "verificar" with the verification's result
// ("Verificada", "Rechazada", "NoDisponible").

#include <grp.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "plataforma/linux/verificacion_linux.hpp"

int main(int argc, char** argv) {
    using namespace quenlora;
    if (argc != 2) return 2;
    const auto id = static_cast<uid_t>(std::strtoul(argv[1], nullptr, 10));
    if (::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0) return 3;
    // The leak checker inspects the process at exit, which a process that changed its user
    // may not do unless it says so.
    ::prctl(PR_SET_DUMPABLE, 1);

    escritorio::VerificacionLinux verificacion;
    for (std::string linea; std::getline(std::cin, linea);) {
        if (linea == "disponible") {
            switch (verificacion.disponible()) {
            case Disponibilidad::Disponible:
                std::cout << "Disponible" << std::endl;
                break;
            case Disponibilidad::Ausente:
                std::cout << "Ausente" << std::endl;
                break;
            case Disponibilidad::Desconocida:
                std::cout << "Desconocida" << std::endl;
                break;
            }
        } else if (linea == "verificar") {
            switch (verificacion.verificar(nullptr, "ignorado")) {
            case ResultadoVerificacion::Verificada:
                std::cout << "Verificada" << std::endl;
                break;
            case ResultadoVerificacion::Rechazada:
                std::cout << "Rechazada" << std::endl;
                break;
            case ResultadoVerificacion::NoDisponible:
                std::cout << "NoDisponible" << std::endl;
                break;
            }
        }
    }
    return 0;
}

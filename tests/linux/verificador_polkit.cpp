// Runs the Linux verifier as another user, for the polkit tests: root is always authorized,
// so the subject under test must not be root. Drops to the uid and gid given as its one
// argument, then answers each line of its standard input:
//   "disponible"  the availability ("Disponible", "Ausente", "Desconocida");
//   "verificar"   the verification's result ("Verificada", "Rechazada", "NoDisponible");
//   "orden NOMBRE ARGUMENTOS"  the program's command NOMBRE, with its JSON arguments, called
//                 from the main window of an application whose verifier is this one (its
//                 secret store and folders of its own, kept from line to line): "ok" or
//                 "error", then the answer as compact JSON;
//   "guardar ENTRADA VALOR"  stores an entry of the application's secret store;
//   "modo_tpv"    the register-mode flag stored in the till settings ("true", "false").

#include <grp.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "acceso/comandos_acceso.hpp"
#include "acceso/enlaces_estado.hpp"
#include "acceso/llavero.hpp"
#include "acceso/reentrada_estado.hpp"
#include "acceso/sesion_estado.hpp"
#include "apoyo/carpeta_temporal.hpp"
#include "caja/ajustes_caja.hpp"
#include "caja/comandos_caja.hpp"
#include "nucleo/comandos.hpp"
#include "plataforma/linux/verificacion_linux.hpp"
#include "plataforma/memoria/aplicacion.hpp"

namespace quenlora {
namespace {

const char* nombre(Disponibilidad d) {
    switch (d) {
    case Disponibilidad::Disponible:
        return "Disponible";
    case Disponibilidad::Ausente:
        return "Ausente";
    case Disponibilidad::Desconocida:
        break;
    }
    return "Desconocida";
}

const char* nombre(ResultadoVerificacion r) {
    switch (r) {
    case ResultadoVerificacion::Verificada:
        return "Verificada";
    case ResultadoVerificacion::Rechazada:
        return "Rechazada";
    case ResultadoVerificacion::NoDisponible:
        break;
    }
    return "NoDisponible";
}

// The program's sign-in and till commands on an in-memory application that verifies through
// polkit.
struct Programa {
    prueba::CarpetaTemporal carpeta;
    TablaDeComandos tabla{[] {
        auto filas = filas_de_acceso();
        for (auto& f : filas_de_caja())
            filas.push_back(std::move(f));
        return filas;
    }()};
    memoria::AplicacionEnMemoria app{carpeta.carpetas(),
                                     [] {
                                         EstadosGestionados e;
                                         e.gestionar(std::make_shared<Sesion>());
                                         e.gestionar(std::make_shared<Pendiente>());
                                         e.gestionar(std::make_shared<AvisoDeSesion>());
                                         e.gestionar(std::make_shared<HashPendiente>());
                                         e.gestionar(std::make_shared<CerrojoCaja>());
                                         e.gestionar(std::make_shared<TurnosDeImpresora>());
                                         return e;
                                     }(),
                                     std::make_unique<escritorio::VerificacionLinux>()};

    Programa() {
        app.anadir_ventana("main");
        app.fijar_despachador([this](Llamada& ll) { return tabla.despachar(ll); });
    }

    std::string orden(const std::string& comando, const std::string& argumentos) {
        auto futuro = app.invocar("main", comando, Json::parse(argumentos));
        const Resultado r = futuro.get();
        return r ? "ok " + json::compacto(*r) : "error " + json::compacto(r.error());
    }
};

} // namespace
} // namespace quenlora

int main(int argc, char** argv) {
    using namespace quenlora;
    if (argc != 2) return 2;
    const auto id = static_cast<uid_t>(std::strtoul(argv[1], nullptr, 10));
    if (::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0) return 3;
    // The leak checker inspects the process at exit, which a process that changed its user
    // may not do unless it says so.
    ::prctl(PR_SET_DUMPABLE, 1);

    escritorio::VerificacionLinux verificacion;
    std::optional<Programa> programa;
    for (std::string linea; std::getline(std::cin, linea);) {
        std::istringstream partes(linea);
        std::string orden;
        partes >> orden;
        if (orden == "disponible") {
            std::cout << nombre(verificacion.disponible()) << std::endl;
        } else if (orden == "verificar") {
            std::cout << nombre(verificacion.verificar(nullptr, "ignorado")) << std::endl;
        } else {
            if (!programa) programa.emplace();
            if (orden == "orden") {
                std::string comando, argumentos;
                partes >> comando;
                std::getline(partes >> std::ws, argumentos);
                std::cout << programa->orden(comando, argumentos) << std::endl;
            } else if (orden == "guardar") {
                std::string entrada, valor;
                partes >> entrada >> valor;
                (void)programa->app.credenciales().guardar(servicio_del_llavero, entrada, valor,
                                                           Desbloqueo::preguntando);
                std::cout << "ok" << std::endl;
            } else if (orden == "modo_tpv") {
                const auto ajustes = leer_ajustes_caja(programa->app.carpetas());
                std::cout << (ajustes && ajustes->modo_tpv ? "true" : "false") << std::endl;
            }
        }
    }
    return 0;
}

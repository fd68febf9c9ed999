// Whole-process start-up of the program beside bare WebKitGTK windows, side by side: the time
// from exec to the entry page's first bridge call ("ajustes_leer", seen as the settings file
// being opened), the resident memory a second later of the program's own process and of it
// with its web processes, and the time from exec to each of the two first screens on the
// window, read from the X server's pixels: the welcome screen (nobody signed in) and the home
// panel (a person signed in, whose session the program renews from the stored refresh token
// at a local panel). Runs them in turn after one warm-up run of each and prints medians.
//
//   medir_arranque <runs> <program> <bare window> [<earlier program>]
//
// The bare window runs three times a round: with the interface (the floor of the first call
// and of memory), with the interface signed in ("--dentro": its page object answers a person)
// and with "--vacia", an empty page from the same kind of scheme (the floor of both first
// screens). The program, and the earlier build when given, run once signed out and once signed
// in. Signing in needs root: the local panel's authority is trusted in a private mount
// namespace; without it the signed-in runs are left out.
//
// Run it on a display with a session bus and an unlocked keyring (medir-arranque.sh); each
// program gets a home and a runtime folder of its own, kept across its runs, so the profile is
// warm as a person's is.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "acceso/llavero.hpp"
#include "dobles/servidor_de_prueba.hpp"
#include "dobles/token_de_prueba.hpp"
#include "pagina_vacia.hpp"
#include "pantalla_x.hpp"
#include "plataforma/linux/credenciales_libsecret.hpp"
#include "procesos_banco.hpp"
#include "sitios_banco.hpp"

extern char** environ;

namespace {

using namespace quenlora::banco;
using Reloj = std::chrono::steady_clock;
namespace fs = std::filesystem;
using quenlora::Json;
using quenlora::banco::PantallaX;
using quenlora::banco::Rectangulo;
using quenlora::banco::Rgb;
namespace prueba = quenlora::prueba;

// The refresh token that a signed-in run finds in the keyring; the local panel takes any.
constexpr const char* refresco = "renovacion-banco";

constexpr auto reposo = std::chrono::seconds(1);
constexpr auto espera_maxima = std::chrono::seconds(30);
constexpr int cada_ms = 2;

// What the window shows, seen from outside. The welcome screen's first frame: the tint of its
// background's red circle in the upper left of the main area (before it, the page and the
// loading screen are a plain grey). The welcome screen whole: the sign-in button, which spans
// the middle column of the window, in its full brand colour, which it has once its entry
// animation has ended. The empty page: its colour in the middle of the window.
constexpr Rectangulo punto_del_fondo{150, 200, 1, 1};
constexpr Rgb color_del_boton{197, 34, 39};
constexpr int pixeles_del_boton = 20;

bool cerca(Rgb a, Rgb b, int tolerancia) {
    return std::abs(a.rojo - b.rojo) <= tolerancia && std::abs(a.verde - b.verde) <= tolerancia &&
           std::abs(a.azul - b.azul) <= tolerancia;
}

bool fondo_de_bienvenida(Rgb c) {
    return c.rojo >= 200 && c.rojo - c.azul >= 12;
}

struct Medida {
    double primera_llamada_ms = 0;
    double memoria_propia_mib = 0;
    double memoria_total_mib = 0;
    double primer_cuadro_ms = 0;
    double pantalla_entera_ms = 0;
};

struct Programa {
    std::string nombre;
    std::string ruta;
    std::vector<std::string> argumentos;
    bool con_interfaz; // shows the interface; otherwise the empty page
    fs::path home;
    fs::path ejecucion;
    fs::path ajustes;
    // A person is signed in: the program finds a refresh token in the keyring and the local
    // panel's address in its environment; its first screen is the home panel.
    bool dentro = false;
    std::string panel;
};

std::vector<std::string> entorno_para(const Programa& p) {
    std::vector<std::string> variables;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string v(*e);
        if (v.rfind("HOME=", 0) == 0 || v.rfind("XDG_", 0) == 0) continue;
        variables.push_back(v);
    }
    variables.push_back("HOME=" + p.home.string());
    variables.push_back("XDG_RUNTIME_DIR=" + p.ejecucion.string());
    if (!p.panel.empty()) variables.push_back("QUENLORA_PANEL_URL=" + p.panel);
    return variables;
}

std::optional<pid_t> lanzar(const Programa& p) {
    auto variables = entorno_para(p);
    std::vector<char*> envp;
    for (auto& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> palabras{p.ruta};
    palabras.insert(palabras.end(), p.argumentos.begin(), p.argumentos.end());
    std::vector<char*> argv;
    for (auto& a : palabras)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_addopen(&acciones, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&acciones, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int r = posix_spawn(&pid, argv[0], &acciones, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&acciones);
    if (r != 0) return std::nullopt;
    return pid;
}

void terminar(pid_t pid) {
    const auto hijos = descendientes(pid);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    for (pid_t hijo : hijos)
        kill(hijo, SIGTERM);
    // The web processes of this run end before the next one starts.
    for (int i = 0; i < 200; ++i) {
        if (std::none_of(hijos.begin(), hijos.end(),
                         [](pid_t h) { return fs::exists("/proc/" + std::to_string(h)); }))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// How long a signed-in run keeps watching after its first screen, to be sure that it is the
// home panel: the welcome screen's sign-in button would have come by then.
constexpr auto vigilancia_del_panel = std::chrono::milliseconds(1500);

// Every moment a run waits for, filled in as it comes.
struct Momentos {
    std::optional<Reloj::time_point> llamada, memoria, primer_cuadro, entera;
    bool bienvenida_vista = false;
    bool completos(bool con_interfaz) const {
        return con_interfaz ? llamada && memoria && primer_cuadro && entera
                            : primer_cuadro.has_value();
    }
};

int pixeles_del_boton_en(PantallaX& x, unsigned long ventana, Rectangulo tamano) {
    auto columna = x.pixeles(ventana, {tamano.ancho / 2, 0, 1, tamano.alto});
    return static_cast<int>(std::count_if(columna.begin(), columna.end(),
                                          [](Rgb c) { return cerca(c, color_del_boton, 6); }));
}

// Looks at the window once and notes what it shows for the first time.
void mirar(PantallaX& x, unsigned long ventana, Rectangulo tamano, const Programa& p,
           Reloj::time_point ahora, Momentos& m) {
    if (!p.con_interfaz) {
        auto centro = x.pixeles(ventana, {tamano.ancho / 2, tamano.alto / 2, 1, 1});
        const auto& c = quenlora::banco::color_de_la_pagina_vacia;
        if (!centro.empty() && cerca(centro[0], {c[0], c[1], c[2]}, 2))
            m.primer_cuadro = m.entera = ahora;
        return;
    }
    if (!m.primer_cuadro) {
        auto fondo = x.pixeles(ventana, punto_del_fondo);
        if (!fondo.empty() && fondo_de_bienvenida(fondo[0])) m.primer_cuadro = ahora;
    }
    // The home panel has the same background and no button of that colour: a signed-in run
    // is whole once it has shown its first screen for a while without the welcome screen's.
    if (p.dentro) {
        if (pixeles_del_boton_en(x, ventana, tamano) >= pixeles_del_boton)
            m.bienvenida_vista = true;
        if (m.primer_cuadro && !m.entera && ahora - *m.primer_cuadro >= vigilancia_del_panel)
            m.entera = ahora;
        return;
    }
    // The button counts only once the background has been seen: the lock screen has a button
    // of the same colour but no such background, and must not pass for the welcome screen.
    if (m.primer_cuadro && !m.entera &&
        pixeles_del_boton_en(x, ventana, tamano) >= pixeles_del_boton)
        m.entera = ahora;
}

std::optional<Medida> medir(PantallaX& x, const Programa& p) {
    const int avisos = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (avisos < 0 || (p.con_interfaz && inotify_add_watch(avisos, p.ajustes.c_str(), IN_OPEN) < 0))
        return std::nullopt;
    const auto inicio = Reloj::now();
    const auto pid = lanzar(p);
    if (!pid) {
        close(avisos);
        return std::nullopt;
    }

    Momentos m;
    Medida medida;
    std::optional<std::pair<unsigned long, Rectangulo>> ventana;
    while (!m.completos(p.con_interfaz) && Reloj::now() - inicio < espera_maxima) {
        pollfd espera{avisos, POLLIN, 0};
        const bool aviso = poll(&espera, 1, cada_ms) == 1;
        const auto ahora = Reloj::now();
        if (aviso) {
            char bufer[4096];
            while (read(avisos, bufer, sizeof bufer) > 0) {
            }
            if (!m.llamada) m.llamada = ahora;
        }
        if (m.llamada && !m.memoria && ahora - *m.llamada >= reposo) {
            const long propia = rss_kib(*pid);
            long total = propia;
            for (pid_t hijo : descendientes(*pid))
                total += rss_kib(hijo);
            medida.memoria_propia_mib = propia / 1024.0;
            medida.memoria_total_mib = total / 1024.0;
            m.memoria = ahora;
        }
        if (!ventana) ventana = x.ventana_de(*pid);
        if (ventana) mirar(x, ventana->first, ventana->second, p, ahora, m);
    }
    terminar(*pid);
    close(avisos);
    if (!m.completos(p.con_interfaz)) return std::nullopt;
    if (m.bienvenida_vista) {
        std::fprintf(stderr, "%s mostró la bienvenida a quien ya había entrado\n",
                     p.nombre.c_str());
        return std::nullopt;
    }

    const auto ms = [&](Reloj::time_point t) {
        return std::chrono::duration<double, std::milli>(t - inicio).count();
    };
    if (m.llamada) medida.primera_llamada_ms = ms(*m.llamada);
    medida.primer_cuadro_ms = ms(*m.primer_cuadro);
    medida.pantalla_entera_ms = ms(*m.entera);
    return medida;
}

Programa preparar(const fs::path& base, std::string nombre, std::string ruta,
                  std::vector<std::string> argumentos, bool con_interfaz, std::string panel = {}) {
    const fs::path propia = base / nombre;
    Programa p{nombre,       std::move(ruta), std::move(argumentos),
               con_interfaz, propia / "home", propia / "ejecucion",
               {},           !panel.empty(),  std::move(panel)};
    fs::create_directories(p.home / ".config" / "com.quenlora.website");
    fs::create_directories(p.ejecucion);
    fs::permissions(p.ejecucion, fs::perms::owner_all, fs::perm_options::replace);
    p.ajustes = p.home / ".config" / "com.quenlora.website" / "ajustes.json";
    std::ofstream(p.ajustes) << "{\n  \"tema\": \"sistema\"\n}";
    return p;
}

struct Fila {
    const char* nombre;
    double Medida::*campo;
    // The columns of this row: the program, the bare window with the same interface, and the
    // floor the row is also measured against (the bare window again, or the empty page).
    std::size_t programa, desnuda, suelo;
    std::optional<std::size_t> anterior;
};

// The local panel of the signed-in runs: it renews any session, always for the same person.
// The program asks it for the person's products too, which the first screen does not wait for.
prueba::RespuestaDePrueba json(std::string cuerpo) {
    prueba::RespuestaDePrueba r;
    r.cabeceras = {{"Content-Type", "application/json"}, {"Cache-Control", "no-store"}};
    r.cuerpo = std::move(cuerpo);
    return r;
}

std::unique_ptr<prueba::ServidorDePrueba> panel_local() {
    auto panel = std::make_unique<prueba::ServidorDePrueba>(autoridad());
    const auto ahora = std::chrono::system_clock::now().time_since_epoch();
    const Json afirmaciones = {
        {"aud", std::string(quenlora::configuracion::nombre_paquete)},
        {"exp", std::chrono::duration_cast<std::chrono::seconds>(ahora).count() + 86400},
        {"email", "ana@quenlora.example"},
        {"name", "Ana Prueba"}};
    const Json tokens = {{"id_token", prueba::token_de_identidad_sin_firmar(afirmaciones)},
                         {"access_token", "acceso-banco"},
                         {"refresh_token", refresco},
                         {"expires_in", 86400}};
    panel->responder("POST", "/api/oidc/token", json(tokens.dump()));
    panel->responder("GET", "/api/oidc/productos", json("[]"));
    return panel;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "uso: %s <veces> <programa> <ventana desnuda> [<programa anterior>]\n",
                     argv[0]);
        return 2;
    }
    const int veces = std::max(1, std::atoi(argv[1]));
    // While the process has one thread: the local panel's authority, trusted here only.
    const std::string sin_confianza = confiar_solo_aqui(autoridad().certificado_pem());
    if (!sin_confianza.empty())
        std::fprintf(stderr, "sin las vueltas con sesión (la autoridad del panel local: %s)\n",
                     sin_confianza.c_str());
    auto x = PantallaX::abrir();
    if (!x) {
        std::fprintf(stderr, "no se puede abrir la pantalla\n");
        return 1;
    }
    char plantilla[] = "/tmp/quenlora-banco-XXXXXX";
    if (mkdtemp(plantilla) == nullptr) return 1;
    const fs::path base(plantilla);
    std::unique_ptr<prueba::ServidorDePrueba> panel;
    if (sin_confianza.empty()) panel = panel_local();
    const std::string origen = panel ? panel->origen() : std::string();

    std::vector<Programa> programas = {
        preparar(base, "programa", argv[2], {}, true),
        preparar(base, "desnuda", argv[3], {}, true),
        preparar(base, "vacia", argv[3], {"--vacia"}, false),
    };
    constexpr std::size_t programa = 0, desnuda = 1, vacia = 2;
    std::optional<std::size_t> anterior, programa_dentro, desnuda_dentro, anterior_dentro;
    auto anadir = [&](Programa p) {
        programas.push_back(std::move(p));
        return programas.size() - 1;
    };
    if (argc == 5) anterior = anadir(preparar(base, "anterior", argv[4], {}, true));
    if (panel) {
        programa_dentro = anadir(preparar(base, "programa-dentro", argv[2], {}, true, origen));
        desnuda_dentro = anadir(preparar(base, "desnuda-dentro", argv[3], {"--dentro"}, true));
        programas[*desnuda_dentro].dentro = true;
        if (argc == 5)
            anterior_dentro = anadir(preparar(base, "anterior-dentro", argv[4], {}, true, origen));
    }

    // The keyring is the session's, shared by every run: the refresh token is there only for
    // the signed-in runs of a program.
    quenlora::escritorio::CredencialesLibsecret llavero;
    auto preparar_llavero = [&](const Programa& p) {
        if (p.dentro && !p.panel.empty())
            return llavero
                .guardar(quenlora::servicio_del_llavero, quenlora::entrada_refresco, refresco,
                         quenlora::Desbloqueo::sin_preguntar)
                .has_value();
        auto borrado = llavero.borrar(quenlora::servicio_del_llavero, quenlora::entrada_refresco,
                                      quenlora::Desbloqueo::sin_preguntar);
        return borrado.has_value();
    };

    std::vector<std::vector<Medida>> medidas(programas.size());
    for (int vuelta = -1; vuelta < veces; ++vuelta) {
        for (std::size_t i = 0; i < programas.size(); ++i) {
            std::optional<Medida> m;
            if (preparar_llavero(programas[i])) m = medir(*x, programas[i]);
            if (!m) {
                std::fprintf(stderr, "%s (%s) no llegó a todo lo que se mide\n",
                             programas[i].ruta.c_str(), programas[i].nombre.c_str());
                (void)llavero.borrar(quenlora::servicio_del_llavero, quenlora::entrada_refresco,
                                     quenlora::Desbloqueo::sin_preguntar);
                fs::remove_all(base);
                return 1;
            }
            if (vuelta >= 0) medidas[i].push_back(*m);
        }
    }
    (void)llavero.borrar(quenlora::servicio_del_llavero, quenlora::entrada_refresco,
                         quenlora::Desbloqueo::sin_preguntar);
    fs::remove_all(base);

    auto columna = [&](std::size_t i, double Medida::*campo) {
        std::vector<double> v;
        for (const auto& m : medidas[i])
            v.push_back(m.*campo);
        return mediana(v);
    };
    // Each run beside the floor's run of the same round, so that a drift of the machine's
    // speed weighs on both.
    auto pares = [&](std::size_t i, std::size_t suelo, double Medida::*campo) {
        std::vector<double> v;
        for (std::size_t k = 0; k < medidas[i].size(); ++k)
            v.push_back(medidas[i][k].*campo / medidas[suelo][k].*campo);
        return mediana(v);
    };

    std::printf("medianas de %d vueltas; programa = %s, ventana desnuda = %s%s%s\n", veces, argv[2],
                argv[3], argc == 5 ? ", anterior = " : "", argc == 5 ? argv[4] : "");
    std::printf("(A/desnuda: frente a la ventana desnuda con la misma interfaz; A/vacia: frente a "
                "la pagina vacia; pares: mediana de las razones de cada vuelta)\n");
    std::printf("%-44s %9s %9s %9s %9s %7s %8s %7s", "", "programa", "desnuda", "vacia",
                "A/desnuda", "pares", "A/vacia", "pares");
    if (argc == 5)
        std::printf(" %9s %9s %7s %8s %7s", "anterior", "B/desnuda", "pares", "B/vacia", "pares");
    std::printf("\n");
    std::vector<Fila> filas = {
        {"exec -> primera llamada (ms)", &Medida::primera_llamada_ms, programa, desnuda, desnuda,
         anterior},
        {"memoria residente propia (MiB)", &Medida::memoria_propia_mib, programa, desnuda, desnuda,
         anterior},
        {"memoria con procesos web (MiB)", &Medida::memoria_total_mib, programa, desnuda, desnuda,
         anterior},
        {"exec -> bienvenida pintada (ms)", &Medida::primer_cuadro_ms, programa, desnuda, vacia,
         anterior},
        {"exec -> bienvenida entera (ms)", &Medida::pantalla_entera_ms, programa, desnuda, vacia,
         anterior},
    };
    if (programa_dentro)
        filas.push_back({"exec -> panel de inicio pintado, dentro (ms)", &Medida::primer_cuadro_ms,
                         *programa_dentro, *desnuda_dentro, vacia, anterior_dentro});
    // A program's ratios to the bare window with the same interface (the same screen, signed in
    // or not), and for the first screens to the empty page too.
    auto razones = [&](std::size_t i, const Fila& f) {
        const double a = columna(i, f.campo);
        std::printf(" %9.2f %7.2f", a / columna(f.desnuda, f.campo), pares(i, f.desnuda, f.campo));
        if (f.suelo == vacia)
            std::printf(" %8.2f %7.2f", a / columna(vacia, f.campo), pares(i, vacia, f.campo));
        else
            std::printf(" %8s %7s", "-", "-");
    };
    for (const auto& f : filas) {
        char del_vacio[16] = "-";
        if (f.suelo == vacia)
            std::snprintf(del_vacio, sizeof del_vacio, "%.1f", columna(vacia, f.campo));
        std::printf("%-44s %9.1f %9.1f %9s", f.nombre, columna(f.programa, f.campo),
                    columna(f.desnuda, f.campo), del_vacio);
        razones(f.programa, f);
        if (f.anterior) {
            std::printf(" %9.1f", columna(*f.anterior, f.campo));
            razones(*f.anterior, f);
        }
        std::printf("\n");
    }
    return 0;
}

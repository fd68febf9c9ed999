// Whole-process start-up of two programs that show the interface, side by side: the time from
// exec to the entry page's first bridge call ("ajustes_leer", seen as the settings file being
// opened), and the resident memory a second later of the program's own process and of it with
// its web processes. Runs A and B in turn after one warm-up run of each and prints medians.
//
//   medir_arranque <runs> <program A> <program B>
//
// Run it on a display with a session bus (tests/con-pantalla.sh); each program gets a home and
// a runtime folder of its own, kept across its runs, so the profile is warm as a person's is.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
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

#include "procesos_banco.hpp"

extern char** environ;

namespace {

using namespace quenlora::banco;
using Reloj = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr auto reposo = std::chrono::seconds(1);
constexpr int espera_maxima_ms = 30000;

struct Medida {
    double primera_llamada_ms = 0;
    double memoria_propia_mib = 0;
    double memoria_total_mib = 0;
};

struct Programa {
    std::string nombre;
    std::string ruta;
    fs::path home;
    fs::path ejecucion;
    fs::path ajustes;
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
    return variables;
}

std::optional<Medida> medir(const Programa& p) {
    const int avisos = inotify_init1(IN_CLOEXEC);
    if (avisos < 0 || inotify_add_watch(avisos, p.ajustes.c_str(), IN_OPEN) < 0)
        return std::nullopt;
    auto variables = entorno_para(p);
    std::vector<char*> envp;
    for (auto& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string ruta = p.ruta;
    char* argv[] = {ruta.data(), nullptr};

    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_addopen(&acciones, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&acciones, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const auto inicio = Reloj::now();
    if (posix_spawn(&pid, argv[0], &acciones, nullptr, argv, envp.data()) != 0) return std::nullopt;
    posix_spawn_file_actions_destroy(&acciones);

    std::optional<Medida> medida;
    pollfd espera{avisos, POLLIN, 0};
    if (poll(&espera, 1, espera_maxima_ms) == 1) {
        const auto llamada = Reloj::now();
        std::this_thread::sleep_for(reposo);
        Medida m;
        m.primera_llamada_ms = std::chrono::duration<double, std::milli>(llamada - inicio).count();
        const long propia = rss_kib(pid);
        long total = propia;
        for (pid_t hijo : descendientes(pid))
            total += rss_kib(hijo);
        m.memoria_propia_mib = propia / 1024.0;
        m.memoria_total_mib = total / 1024.0;
        medida = m;
    }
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
    close(avisos);
    return medida;
}

Programa preparar(const fs::path& base, std::string nombre, std::string ruta) {
    Programa p{nombre, std::move(ruta), base / nombre / "home", base / nombre / "ejecucion", {}};
    fs::create_directories(p.home / ".config" / "com.quenlora.website");
    fs::create_directories(p.ejecucion);
    fs::permissions(p.ejecucion, fs::perms::owner_all, fs::perm_options::replace);
    p.ajustes = p.home / ".config" / "com.quenlora.website" / "ajustes.json";
    std::ofstream(p.ajustes) << "{\n  \"tema\": \"sistema\"\n}";
    return p;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "uso: %s <veces> <programa A> <programa B>\n", argv[0]);
        return 2;
    }
    const int veces = std::max(1, std::atoi(argv[1]));
    char plantilla[] = "/tmp/quenlora-banco-XXXXXX";
    if (mkdtemp(plantilla) == nullptr) return 1;
    const fs::path base(plantilla);
    Programa programas[2] = {preparar(base, "a", argv[2]), preparar(base, "b", argv[3])};

    std::vector<Medida> medidas[2];
    for (int vuelta = -1; vuelta < veces; ++vuelta) {
        for (int i = 0; i < 2; ++i) {
            auto m = medir(programas[i]);
            if (!m) {
                std::fprintf(stderr, "%s no llegó a la primera llamada\n",
                             programas[i].ruta.c_str());
                fs::remove_all(base);
                return 1;
            }
            if (vuelta >= 0) medidas[i].push_back(*m);
        }
    }
    fs::remove_all(base);

    auto columna = [&](int i, double Medida::*campo) {
        std::vector<double> v;
        for (const auto& m : medidas[i])
            v.push_back(m.*campo);
        return mediana(v);
    };
    std::printf("medianas de %d vueltas (A = %s, B = %s)\n", veces, argv[2], argv[3]);
    std::printf("%-34s %10s %10s %8s %12s\n", "", "A", "B", "A/B", "A/B pares");
    const std::pair<const char*, double Medida::*> filas[] = {
        {"exec -> primera llamada (ms)", &Medida::primera_llamada_ms},
        {"memoria residente propia (MiB)", &Medida::memoria_propia_mib},
        {"memoria con procesos web (MiB)", &Medida::memoria_total_mib},
    };
    for (const auto& [nombre, campo] : filas) {
        const double a = columna(0, campo), b = columna(1, campo);
        // Each A run beside the B run that followed it, so that a drift of the machine's
        // speed weighs on both.
        std::vector<double> pares;
        for (std::size_t i = 0; i < medidas[0].size(); ++i)
            pares.push_back(medidas[0][i].*campo / medidas[1][i].*campo);
        std::printf("%-34s %10.1f %10.1f %8.2f %12.2f\n", nombre, a, b, a / b, mediana(pares));
    }
    return 0;
}

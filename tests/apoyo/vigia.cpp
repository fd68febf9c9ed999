/*
 * Watches each test against a time bound on a thread of its own and, when a test overruns, writes
 * the kernel's view of every thread and then the debugger's stacks to standard error before ending
 * the process with code 1. OnTestStart sets a deadline and the test's name under the mutex,
 * OnTestEnd clears the deadline, and each change wakes the watching thread through the condition
 * variable. The destructor sets the close flag and joins that thread. tope_de_prueba reads the
 * bound from the environment.
 */
#include "apoyo/vigia.hpp"

#include "apoyo/procesos.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>
#include <vector>

// Passed to posix_spawnp, so the debugger inherits this process's whole environment.
extern char** environ;

namespace quenlora::prueba {
namespace {

using namespace std::chrono_literals;

// How long the debugger may take to attach and read every stack (it loads the symbols of
// WebKit and GTK first, slowly on a busy machine); past that it is ended and the test with it.
constexpr auto tope_del_depurador = 120s;

// Answers an empty string when the file cannot be opened or is empty, so that thread's line gets a
// blank field instead of an error.
std::string primera_linea(const std::filesystem::path& archivo) {
    std::ifstream f(archivo);
    std::string linea;
    std::getline(f, linea);
    return linea;
}

// The state letter of a /proc stat line: the field after the name, which may hold blanks.
char estado_de(const std::string& stat) {
    // Searches from the end because the name in parentheses may itself hold ')'. For "812 (worker)
    // S 1 …", fin is the ')' and fin + 2 is 'S'. An empty or truncated line gives '?'.
    const auto fin = stat.rfind(')');
    return fin != std::string::npos && fin + 2 < stat.size() ? stat[fin + 2] : '?';
}

// Flushed at once so each piece is already in the log when vigilar ends the process with _Exit.
void escribir(std::string_view texto) {
    std::cerr << texto << std::flush;
}

// One line a thread: its id, name, state and the kernel function it sleeps in.
void volcar_hilos_segun_el_nucleo() {
    // The whole listing is built first and written with a single call.
    std::ostringstream salida;
    salida << "[vigía] hilos del proceso " << ::getpid() << " (id, nombre, estado, espera):\n";
    std::error_code error;
    // The error_code overload leaves the loop empty when /proc/self/task cannot be listed, so only
    // the heading is written.
    for (const auto& hilo : std::filesystem::directory_iterator("/proc/self/task", error)) {
        salida << "  " << hilo.path().filename().string() << ' '
               << primera_linea(hilo.path() / "comm") << ' '
               << estado_de(primera_linea(hilo.path() / "stat")) << ' '
               << primera_linea(hilo.path() / "wchan") << '\n';
    }
    escribir(salida.str());
}

// The debugger attached to this process, its output on standard error, for at most
// `tope_del_depurador`.
void volcar_pilas_con_el_depurador() {
    // Where ptrace is limited to a process's ancestors, this lets the debugger, a child, attach.
    ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    const std::string pid = std::to_string(::getpid());
    // -batch makes gdb quit after the commands and -nx skips its init files. -iex applies before
    // attaching, and "bt 60" prints at most the 60 innermost frames of each thread.
    std::vector<std::string> argumentos{"gdb",
                                        "-batch",
                                        "-nx",
                                        "-iex",
                                        "set print thread-events off",
                                        "-p",
                                        pid,
                                        "-ex",
                                        "set pagination off",
                                        "-ex",
                                        "set print frame-arguments none",
                                        "-ex",
                                        "thread apply all bt 60"};
    const auto argv = punteros_de(argumentos);
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    // gdb's standard output goes to this process's standard error, next to the heading. Its input
    // is /dev/null, so it never waits for a reply.
    posix_spawn_file_actions_adddup2(&acciones, STDERR_FILENO, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&acciones, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t depurador = 0;
    // posix_spawnp searches PATH and returns the error number itself rather than setting errno,
    // hence strerror(error).
    const int error = posix_spawnp(&depurador, "gdb", &acciones, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acciones);
    if (error != 0) {
        escribir("[vigía] no se pudo ejecutar gdb (" + std::string(std::strerror(error)) +
                 "): sin pilas\n");
        return;
    }
    const auto fin = std::chrono::steady_clock::now() + tope_del_depurador;
    int estado = 0;
    // Polls with WNOHANG every 100 ms rather than blocking, so a debugger that hangs can be killed
    // once the bound passes.
    while (::waitpid(depurador, &estado, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > fin) {
            escribir("[vigía] gdb no terminó a tiempo\n");
            ::kill(depurador, SIGKILL);
            ::waitpid(depurador, &estado, 0);
            return;
        }
        std::this_thread::sleep_for(100ms);
    }
}

} // namespace

// stdout is flushed first, so the test's own buffered lines come before the dump.
void volcar_pilas_de_los_hilos() {
    std::fflush(stdout);
    volcar_hilos_segun_el_nucleo();
    volcar_pilas_con_el_depurador();
}

// The whole text must be a positive decimal number. "45" gives 45 s. "45s", "", "0", "-5", "+5"
// and a value overflowing long all fall back to por_omision.
std::chrono::seconds tope_de_prueba(std::chrono::seconds por_omision) {
    const char* valor = std::getenv("QUENLORA_TOPE_DE_PRUEBA");
    if (valor == nullptr) return por_omision;
    const std::string_view texto(valor);
    long segundos = 0;
    const auto [resto, error] =
        std::from_chars(texto.data(), texto.data() + texto.size(), segundos);
    if (error != std::errc() || resto != texto.data() + texto.size() || segundos <= 0)
        return por_omision;
    return std::chrono::seconds(segundos);
}

// hilo_ is the last member declared, so the thread starts only after tope_, m_, cambio_, fin_ and
// cerrar_ exist.
Vigia::Vigia(std::chrono::seconds tope) : tope_(tope), hilo_([this] { vigilar(); }) {}

Vigia::~Vigia() {
    {
        // The flag is set under the lock before the notify, so vigilar either sees it before
        // waiting or is woken by the notify.
        std::lock_guard bloqueo(m_);
        cerrar_ = true;
    }
    cambio_.notify_all();
    hilo_.join();
}

void Vigia::OnTestStart(const ::testing::TestInfo& prueba) {
    {
        std::lock_guard bloqueo(m_);
        // The bound counts from each test's start, and a new start replaces the previous deadline.
        fin_ = std::chrono::steady_clock::now() + tope_;
        nombre_ = std::string(prueba.test_suite_name()) + "." + prueba.name();
    }
    cambio_.notify_all();
}

void Vigia::OnTestEnd(const ::testing::TestInfo&) {
    {
        std::lock_guard bloqueo(m_);
        // With no deadline, the watcher goes back to an untimed wait.
        fin_.reset();
    }
    cambio_.notify_all();
}

void Vigia::vigilar() {
    std::unique_lock bloqueo(m_);
    while (!cerrar_) {
        if (!fin_) {
            cambio_.wait(bloqueo);
            continue;
        }
        const auto fin = *fin_;
        // Any wake before the deadline, whether a start, an end, a close or a spurious one, loops
        // back to read the state again.
        if (cambio_.wait_until(bloqueo, fin) == std::cv_status::no_timeout) continue;
        // The wait can time out just as OnTestEnd or OnTestStart changes the deadline. Only the
        // very deadline that expired counts.
        if (!fin_ || *fin_ != fin) continue;
        // The name is copied and the lock released, so the long dump never blocks the listener
        // calls.
        const std::string nombre = nombre_;
        bloqueo.unlock();
        escribir("\n[vigía] " + nombre + " sigue sin terminar tras " +
                 std::to_string(tope_.count()) + " s; así están sus hilos:\n");
        volcar_pilas_de_los_hilos();
        escribir("[vigía] " + nombre + " se da por fallida: no terminó en " +
                 std::to_string(tope_.count()) + " s\n");
        std::fflush(nullptr);
        // _Exit runs no destructors, so it never reaches ~Vigia, which would join this same
        // thread. Every stream was flushed just before for that reason.
        std::_Exit(1);
    }
}

} // namespace quenlora::prueba

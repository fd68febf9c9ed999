#pragma once
// Child processes for the tests: a program run to its end with an environment the test chooses,
// a program the test talks to line by line, and a function run in a copy of the test process.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace quenlora::prueba {

// The variables of this process whose name `conservar` accepts, followed by `propias`.
inline std::vector<std::string>
entorno_de_prueba(const std::map<std::string, std::string>& propias,
                  const std::function<bool(std::string_view nombre)>& conservar) {
    std::vector<std::string> variables;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view v(*e);
        const auto nombre = v.substr(0, v.find('='));
        if (conservar(nombre) && !propias.contains(std::string(nombre))) variables.emplace_back(v);
    }
    for (const auto& [nombre, valor] : propias)
        variables.push_back(nombre + "=" + valor);
    return variables;
}

// The texts as the null-ended array that exec and posix_spawn take; valid while they live.
inline std::vector<char*> punteros_de(std::vector<std::string>& textos) {
    std::vector<char*> p;
    for (auto& t : textos)
        p.push_back(t.data());
    p.push_back(nullptr);
    return p;
}

struct Salida {
    int codigo = -1;     // the exit code; -1 when the program did not start or did not exit
    std::string errores; // what it wrote to its standard error
};

// Runs `argumentos` (the program's path first) with exactly `entorno` and waits for its end.
inline Salida ejecutar(std::vector<std::string> argumentos, std::vector<std::string> entorno) {
    const auto argv = punteros_de(argumentos);
    const auto envp = punteros_de(entorno);

    Salida salida;
    int tubo[2];
    if (::pipe2(tubo, O_CLOEXEC) != 0) return salida;
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_adddup2(&acciones, tubo[1], 2);
    pid_t pid = 0;
    const bool lanzado =
        ::posix_spawn(&pid, argv[0], &acciones, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&acciones);
    ::close(tubo[1]);
    char bloque[4096];
    for (ssize_t n; (n = ::read(tubo[0], bloque, sizeof bloque)) > 0;)
        salida.errores.append(bloque, static_cast<std::size_t>(n));
    ::close(tubo[0]);
    int estado = 0;
    if (lanzado && ::waitpid(pid, &estado, 0) == pid && WIFEXITED(estado))
        salida.codigo = WEXITSTATUS(estado);
    return salida;
}

// A program started by the test, with its standard input and output on pipes; ended, by its
// process id, when the object goes.
class Proceso {
  public:
    static std::unique_ptr<Proceso> lanzar(std::vector<std::string> argumentos,
                                           std::vector<std::string> entorno) {
        const auto argv = punteros_de(argumentos);
        const auto envp = punteros_de(entorno);
        int entrada[2], salida[2];
        if (::pipe2(entrada, O_CLOEXEC) != 0) return nullptr;
        if (::pipe2(salida, O_CLOEXEC) != 0) return nullptr;
        posix_spawn_file_actions_t acciones;
        posix_spawn_file_actions_init(&acciones);
        posix_spawn_file_actions_adddup2(&acciones, entrada[0], 0);
        posix_spawn_file_actions_adddup2(&acciones, salida[1], 1);
        auto p = std::make_unique<Proceso>();
        const bool lanzado =
            ::posix_spawn(&p->pid, argv[0], &acciones, nullptr, argv.data(), envp.data()) == 0;
        posix_spawn_file_actions_destroy(&acciones);
        ::close(entrada[0]);
        ::close(salida[1]);
        p->escritura = entrada[1];
        p->lectura = salida[0];
        if (!lanzado) p->pid = -1;
        return p;
    }
    ~Proceso() {
        if (escritura >= 0) ::close(escritura);
        if (lectura >= 0) ::close(lectura);
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            int estado = 0;
            ::waitpid(pid, &estado, 0);
        }
    }

    void escribir_linea(const std::string& linea) {
        const std::string texto = linea + "\n";
        ASSERT_EQ(::write(escritura, texto.data(), texto.size()),
                  static_cast<ssize_t>(texto.size()));
    }
    // The next line, without its end; none when the program ends or the time runs out first.
    std::optional<std::string>
    leer_linea(std::chrono::milliseconds limite = std::chrono::seconds(120)) {
        const auto tope = std::chrono::steady_clock::now() + limite;
        for (;;) {
            if (auto fin = pendiente.find('\n'); fin != std::string::npos) {
                std::string linea = pendiente.substr(0, fin);
                pendiente.erase(0, fin + 1);
                return linea;
            }
            const auto queda = std::chrono::duration_cast<std::chrono::milliseconds>(
                tope - std::chrono::steady_clock::now());
            pollfd p{lectura, POLLIN, 0};
            if (queda.count() <= 0 || ::poll(&p, 1, static_cast<int>(queda.count())) <= 0)
                return std::nullopt;
            char trozo[256];
            const ssize_t n = ::read(lectura, trozo, sizeof trozo);
            if (n <= 0) return std::nullopt;
            pendiente.append(trozo, static_cast<std::size_t>(n));
        }
    }
    std::optional<std::string> preguntar(const std::string& orden) {
        escribir_linea(orden);
        return leer_linea();
    }

    pid_t pid = -1;
    int escritura = -1;
    int lectura = -1;
    std::string pendiente;
};

// Runs `cuerpo` in a forked copy of this process, whose exit code is what `cuerpo` answers;
// answers that code, or -1 when the copy did not start or did not exit.
inline int en_proceso_hijo(const std::function<int()>& cuerpo) {
    const pid_t hijo = ::fork();
    if (hijo < 0) return -1;
    if (hijo == 0) ::_exit(cuerpo());
    int estado = 0;
    if (::waitpid(hijo, &estado, 0) != hijo || !WIFEXITED(estado)) return -1;
    return WEXITSTATUS(estado);
}

// Runs `cuerpo` in a forked copy of this process, as a person who may not write in `carpeta`:
// its mode is 0555 meanwhile (0700 after), and the copy runs as nobody when this process is
// root, who may write anywhere. Answers as `en_proceso_hijo`; 2 when the copy stayed root.
inline int sin_poder_escribir_en(const std::filesystem::path& carpeta,
                                 const std::function<int()>& cuerpo) {
    std::filesystem::permissions(carpeta, std::filesystem::perms(0555));
    const int codigo = en_proceso_hijo([&] {
        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 2;
        return cuerpo();
    });
    std::filesystem::permissions(carpeta, std::filesystem::perms(0700));
    return codigo;
}

} // namespace quenlora::prueba

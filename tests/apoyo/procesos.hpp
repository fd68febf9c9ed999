#pragma once
// Child processes for the tests: a program run to its end with an environment the test chooses,
// and a function run in a copy of the test process.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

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

} // namespace quenlora::prueba

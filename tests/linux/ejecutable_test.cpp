// The real executable where no display is needed: a later start hands its link to whatever
// instance listens for this user and ends with 0, and a first start with no display ends with
// the start-up failure's code and text.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>

#include <gtest/gtest.h>

#include "apoyo/carpeta_temporal.hpp"
#include "plataforma/linux/instancia_unica.hpp"

extern char** environ;

namespace quenlora::escritorio {
namespace {

struct Salida {
    int codigo = -1;
    std::string errores;
};

// Runs the executable with these arguments, no display and the given runtime folder.
Salida ejecutar(const std::vector<std::string>& argumentos, const std::filesystem::path& home,
                const std::filesystem::path& ejecucion) {
    std::vector<std::string> textos{QUENLORA_EJECUTABLE};
    textos.insert(textos.end(), argumentos.begin(), argumentos.end());
    std::vector<char*> argv;
    for (auto& t : textos)
        argv.push_back(t.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables{"HOME=" + home.string(),
                                       "XDG_RUNTIME_DIR=" + ejecucion.string()};
    for (char** e = environ; *e != nullptr; ++e) {
        std::string_view v(*e);
        if (v.starts_with("PATH=") || v.starts_with("ASAN_OPTIONS=") ||
            v.starts_with("UBSAN_OPTIONS=") || v.starts_with("LSAN_OPTIONS="))
            variables.emplace_back(v);
    }
    std::vector<char*> envp;
    for (auto& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);

    int tubo[2];
    if (::pipe2(tubo, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_adddup2(&acciones, tubo[1], 2);
    pid_t pid = 0;
    const bool lanzado =
        ::posix_spawn(&pid, argv[0], &acciones, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&acciones);
    ::close(tubo[1]);
    Salida salida;
    char bloque[4096];
    for (ssize_t n; (n = ::read(tubo[0], bloque, sizeof bloque)) > 0;)
        salida.errores.append(bloque, static_cast<std::size_t>(n));
    ::close(tubo[0]);
    int estado = 0;
    if (lanzado && ::waitpid(pid, &estado, 0) == pid && WIFEXITED(estado))
        salida.codigo = WEXITSTATUS(estado);
    return salida;
}

class Ejecutable : public ::testing::Test {
  protected:
    Ejecutable() {
        ejecucion_ = carpeta_.ruta() / "ejecucion";
        std::filesystem::create_directory(ejecucion_);
        ::chmod(ejecucion_.c_str(), 0700);
    }
    Entorno entorno() const {
        return [r = ejecucion_.string()](std::string_view n) -> std::optional<std::string> {
            if (n == "XDG_RUNTIME_DIR") return r;
            return std::nullopt;
        };
    }
    prueba::CarpetaTemporal carpeta_;
    std::filesystem::path ejecucion_;
};

TEST_F(Ejecutable, UnArranqueLuegoEntregaSuEnlaceSinPantallaYTerminaConCero) {
    std::mutex m;
    std::vector<std::string> recibidos;
    InstanciaUnicaLinux primera(entorno());
    ASSERT_EQ(primera.reclamar("com.quenlora.website", {"quenlora"}, "/",
                               [&](std::vector<std::string> argumentos, std::string) {
                                   std::lock_guard l(m);
                                   recibidos = std::move(argumentos);
                               }),
              Turno::primera);

    const auto salida = ejecutar({"quenlora://abrir/crm"}, carpeta_.ruta(), ejecucion_);
    EXPECT_EQ(salida.codigo, 0) << salida.errores;
    std::lock_guard l(m);
    ASSERT_EQ(recibidos.size(), 2u);
    EXPECT_EQ(recibidos[1], "quenlora://abrir/crm");
}

TEST_F(Ejecutable, SinPantallaElPrimerArranqueTerminaCon101) {
    const auto salida = ejecutar({}, carpeta_.ruta(), ejecucion_);
    EXPECT_EQ(salida.codigo, 101);
    EXPECT_TRUE(salida.errores.starts_with("error al arrancar Quenlora: ")) << salida.errores;
}

} // namespace
} // namespace quenlora::escritorio

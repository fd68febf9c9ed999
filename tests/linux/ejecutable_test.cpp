// The real executable where no display is needed: a later start hands its link to whatever
// instance listens for this user and ends with 0, and a first start with no display ends with
// the start-up failure's code and text.

#include <sys/stat.h>

#include <mutex>

#include <gtest/gtest.h>

#include "apoyo/carpeta_temporal.hpp"
#include "apoyo/procesos.hpp"
#include "plataforma/linux/instancia_unica.hpp"

namespace quenlora::escritorio {
namespace {

// Runs the executable with these arguments, no display and the given runtime folder.
prueba::Salida ejecutar(const std::vector<std::string>& argumentos,
                        const std::filesystem::path& home, const std::filesystem::path& ejecucion) {
    std::vector<std::string> textos{QUENLORA_EJECUTABLE};
    textos.insert(textos.end(), argumentos.begin(), argumentos.end());
    return prueba::ejecutar(std::move(textos),
                            prueba::entorno_de_prueba(
                                {{"HOME", home.string()}, {"XDG_RUNTIME_DIR", ejecucion.string()}},
                                [](std::string_view nombre) {
                                    return nombre == "PATH" || nombre == "ASAN_OPTIONS" ||
                                           nombre == "UBSAN_OPTIONS" || nombre == "LSAN_OPTIONS";
                                }));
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

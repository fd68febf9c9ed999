// Facts of the system read from the environment and the XDG user folders file.

#include "plataforma/linux/sistema_linux.hpp"

#include "plataforma/linux/abridor_gio.hpp"

#include <map>

#include <sys/utsname.h>

#include <gtest/gtest.h>

#include "apoyo/carpeta_temporal.hpp"
#include "base/archivo.hpp"

namespace quenlora::escritorio {
namespace {

// The lookup holds its own copy of the map; unset names answer nullopt, so each environment holds
// only what the test lists.
Entorno de(std::map<std::string, std::string> variables) {
    return [variables](std::string_view n) -> std::optional<std::string> {
        if (auto it = variables.find(std::string(n)); it != variables.end()) return it->second;
        return std::nullopt;
    };
}

TEST(SistemaLinux, EsLinuxDeLaFamiliaUnixConLaVersionDelNucleo) {
    utsname nucleo{};
    ASSERT_EQ(::uname(&nucleo), 0);
    // With an empty environment the data are "linux", "unix", an empty third field and the kernel
    // release as uname reports it.
    const SistemaLinux sistema(de({}), {"quenlora"}, "/");
    EXPECT_EQ(sistema.datos(), (DatosDelSistema{"linux", "unix", "", nucleo.release}));
    EXPECT_FALSE(sistema.datos().version.empty());
}

TEST(SistemaLinux, ElIdiomaSaleDeLaPrimeraVariableDeLocaleQueLoDice) {
    struct Caso {
        std::map<std::string, std::string> variables;
        std::vector<std::string> idiomas;
    };
    // LANGUAGE wins over LANG and only its first entry is kept; an empty or "C" LANGUAGE is passed
    // over. LC_ALL beats LC_MESSAGES, which beats LANG. Underscores become hyphens and encoding
    // and modifier drop, so ca_ES.UTF-8@valencia gives ca-ES; C, C.UTF-8 and POSIX give no
    // language, and LC_ALL=C ends the search though LANG is set.
    const Caso casos[] = {
        {{{"LANGUAGE", "ca_ES:es"}, {"LANG", "en_GB.UTF-8"}}, {"ca-ES"}},
        {{{"LANGUAGE", ""}, {"LANG", "en_GB.UTF-8"}}, {"en-GB"}},
        {{{"LANGUAGE", "C"}, {"LANG", "ca_ES.UTF-8@valencia"}}, {"ca-ES"}},
        {{{"LC_ALL", "fr_FR.UTF-8"}, {"LC_MESSAGES", "ca_ES"}, {"LANG", "en_US"}}, {"fr-FR"}},
        {{{"LC_MESSAGES", "ca_ES"}, {"LANG", "en_US"}}, {"ca-ES"}},
        {{{"LC_ALL", "C"}, {"LANG", "ca_ES.UTF-8"}}, {}},
        {{{"LANG", "C.UTF-8"}}, {}},
        {{{"LANG", "POSIX"}}, {}},
        {{}, {}},
    };
    for (const auto& c : casos) {
        std::string descripcion;
        // Names the variables of a case in a failure.
        for (const auto& [n, v] : c.variables)
            descripcion += n + "=" + v + " ";
        EXPECT_EQ(idiomas_del_entorno(de(c.variables)), c.idiomas) << descripcion;
    }
}

TEST(SistemaLinux, LaCarpetaDeDescargasSigueAlArchivoDeCarpetasDelUsuario) {
    prueba::CarpetaTemporal home;
    const auto h = home.ruta();
    struct Caso {
        std::optional<std::string> archivo;
        std::optional<std::filesystem::path> descargas;
    };
    // $HOME expands to the home, comment lines and other keys are read past, an escaped quote in
    // the value is kept as a quote, and a file without XDG_DOWNLOAD_DIR, or no file, falls back to
    // HOME/Downloads.
    const Caso casos[] = {
        {R"(XDG_DOWNLOAD_DIR="$HOME/Descargas")", h / "Descargas"},
        {"# comentario\nXDG_DESKTOP_DIR=\"$HOME/Escritorio\"\n  "
         "XDG_DOWNLOAD_DIR=\"/datos/baixades\"\n",
         std::filesystem::path("/datos/baixades")},
        {R"(XDG_DOWNLOAD_DIR="$HOME/Mis \"bajadas\"")", h / "Mis \"bajadas\""},
        {R"(XDG_DOWNLOAD_DIR="$HOME")", h},
        {R"(XDG_MUSIC_DIR="$HOME/Música")", h / "Downloads"},
        {std::nullopt, h / "Downloads"},
    };
    for (const auto& c : casos) {
        // Cleared each round so a case with no file does not see the previous case's file.
        std::filesystem::remove_all(h / ".config");
        if (c.archivo) {
            ASSERT_TRUE(archivo::crear_carpetas(h / ".config"));
            ASSERT_TRUE(archivo::escribir_atomico(h / ".config" / "user-dirs.dirs", *c.archivo));
        }
        EXPECT_EQ(carpeta_de_descargas_del_entorno(de({{"HOME", h.string()}})), c.descargas)
            << c.archivo.value_or("(sin archivo)");
    }
}

TEST(SistemaLinux, ElArchivoDeCarpetasSeBuscaEnXdgConfigHome) {
    prueba::CarpetaTemporal carpeta;
    const auto config = carpeta.ruta() / "config";
    ASSERT_TRUE(archivo::crear_carpetas(config));
    ASSERT_TRUE(archivo::escribir_atomico(config / "user-dirs.dirs",
                                          R"(XDG_DOWNLOAD_DIR="$HOME/Baixades")"));
    // XDG_CONFIG_HOME replaces HOME/.config as the file's folder, while $HOME in the value still
    // expands to HOME.
    EXPECT_EQ(carpeta_de_descargas_del_entorno(
                  de({{"HOME", "/home/ana"}, {"XDG_CONFIG_HOME", config.string()}})),
              std::filesystem::path("/home/ana/Baixades"));
}

TEST(SistemaLinux, SinCarpetaPersonalNoHayCarpetaDeDescargasRelativaAElla) {
    // No HOME or a relative one gives no folder at all, not even the Downloads default.
    EXPECT_EQ(carpeta_de_descargas_del_entorno(de({})), std::nullopt);
    EXPECT_EQ(carpeta_de_descargas_del_entorno(de({{"HOME", "relativa"}})), std::nullopt);
}

TEST(SistemaLinux, UnaVariableQueNoEsUtf8NoSeDevuelve) {
    // "a\xff" is not valid UTF-8, so that value answers nullopt, like a name that is not set.
    SistemaLinux sistema(de({{"BUENA", "añil"}, {"MALA", "a\xff"}}), {"quenlora"}, "/");
    EXPECT_EQ(sistema.variable_de_entorno("BUENA"), "añil");
    EXPECT_EQ(sistema.variable_de_entorno("MALA"), std::nullopt);
    EXPECT_EQ(sistema.variable_de_entorno("NINGUNA"), std::nullopt);
    EXPECT_EQ(sistema.numero_de_compilacion(), std::nullopt);
}

TEST(AbridorGio, NoSeMuestraEnSuCarpetaUnArchivoQueNoExiste) {
    prueba::CarpetaTemporal carpeta;
    AbridorGio abridor;
    // Both an empty path and a file that does not exist answer false.
    EXPECT_FALSE(abridor.mostrar_en_carpeta(""));
    EXPECT_FALSE(abridor.mostrar_en_carpeta(carpeta.ruta() / "no-existe.pdf"));
}

} // namespace
} // namespace quenlora::escritorio

// Replacing a program's folder with an update package, on real files in a temporary folder.

#include "base/instalacion.hpp"

#include <csignal>
#include <fstream>
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "apoyo/procesos.hpp"
#include "base/archivo.hpp"
#include "dobles/firma_de_prueba.hpp"

namespace quenlora {
namespace {

namespace fs = std::filesystem;
using prueba::EntradaDePaquete;

// The script prints its version to stderr, which is what ejecutar returns.
std::string programa_que_dice(std::string_view version) {
    return "#!/bin/sh\necho \"version " + std::string(version) + "\" >&2\n";
}

// The package holds the program, an empty quenlora-actualizable marker and a datos folder with one
// file in it.
std::string paquete_de(std::string_view version) {
    return prueba::empaquetar({
        {"quenlora", programa_que_dice(version), 0755},
        {"quenlora-actualizable", ""},
        {"datos", "", 0755, '5'},
        {"datos/interfaz.txt", std::string(3000, 'i')},
    });
}

// A fresh folder under the system's temporary folder, removed with everything in it.
struct Temporal {
    fs::path ruta_;
    Temporal() {
        std::string plantilla = (fs::temp_directory_path() / "quenlora-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, which is why the buffer is writable. Without a
        // folder no test can run.
        if (::mkdtemp(plantilla.data()) == nullptr) std::abort();
        ruta_ = plantilla;
    }
    ~Temporal() {
        // The error_code form keeps the destructor from throwing.
        std::error_code ec;
        fs::remove_all(ruta_, ec);
    }
    const fs::path& ruta() const { return ruta_; }
};

struct Instalado {
    Temporal tmp;
    // carpeta is declared after tmp, so tmp's path already exists when carpeta is built.
    fs::path carpeta = tmp.ruta() / "quenlora";
    Instalado() {
        fs::create_directory(carpeta);
        EXPECT_TRUE(archivo::escribir_atomico(carpeta / "quenlora", programa_que_dice("47.0.0")));
        fs::permissions(carpeta / "quenlora", fs::perms(0755));
        EXPECT_TRUE(archivo::escribir_atomico(carpeta / "quenlora-actualizable", ""));
        // A file that only the old folder has, so leftovers from it can be seen.
        EXPECT_TRUE(archivo::escribir_atomico(carpeta / "solo-en-la-vieja", "x"));
    }
    // What the installed program says when it runs.
    std::string ejecutar() const {
        return prueba::ejecutar({(carpeta / "quenlora").string()}, {}).errores;
    }
    // Only "quenlora" beside the folder means nothing was left behind.
    std::set<std::string> junto_a_la_carpeta() const {
        std::set<std::string> nombres;
        for (const auto& e : fs::directory_iterator(tmp.ruta()))
            nombres.insert(e.path().filename().string());
        return nombres;
    }
};

TEST(Instalacion, UnPaqueteSustituyeLaCarpetaEnteraSinDejarRestos) {
    Instalado i;
    ASSERT_EQ(i.ejecutar(), "version 47.0.0\n");
    ASSERT_TRUE(instalacion::instalar(paquete_de("48.0.0"), i.carpeta, "quenlora"));
    EXPECT_EQ(i.ejecutar(), "version 48.0.0\n");
    EXPECT_EQ(archivo::leer(i.carpeta / "datos" / "interfaz.txt"), std::string(3000, 'i'));
    EXPECT_FALSE(fs::exists(i.carpeta / "solo-en-la-vieja"));
    EXPECT_EQ(i.junto_a_la_carpeta(), std::set<std::string>{"quenlora"});
    // And the new install can be updated again.
    ASSERT_TRUE(instalacion::instalar(paquete_de("49.0.0"), i.carpeta, "quenlora"));
    EXPECT_EQ(i.ejecutar(), "version 49.0.0\n");
}

TEST(Instalacion, UnPaqueteMaloNoTocaElProgramaInstalado) {
    const std::string bueno = paquete_de("48.0.0");
    std::string suma_rota = bueno;
    suma_rota[0] = 'Q';
    const std::pair<std::string, std::string> casos[] = {
        {"cortado", bueno.substr(0, 1200)},
        {"vacio", ""},
        {"suma rota", suma_rota},
        {"sale de la carpeta",
         prueba::empaquetar(
             {{"quenlora", "x", 0755}, {"quenlora-actualizable", ""}, {"../fuera", "x"}})},
        {"ruta absoluta",
         prueba::empaquetar(
             {{"quenlora", "x", 0755}, {"quenlora-actualizable", ""}, {"/tmp/fuera", "x"}})},
        {"enlace",
         prueba::empaquetar({{"quenlora", "/bin/sh", 0777, '2'}, {"quenlora-actualizable", ""}})},
        {"sin programa", prueba::empaquetar({{"otro", "x", 0755}, {"quenlora-actualizable", ""}})},
        {"programa no ejecutable",
         prueba::empaquetar({{"quenlora", "x", 0644}, {"quenlora-actualizable", ""}})},
        {"sin marca", prueba::empaquetar({{"quenlora", "x", 0755}})},
    };
    // Every case starts from a fresh install of 47.0.0.
    for (const auto& [que, paquete] : casos) {
        Instalado i;
        auto r = instalacion::instalar(paquete, i.carpeta, "quenlora");
        ASSERT_FALSE(r) << que;
        EXPECT_TRUE(r.error().starts_with("the update package cannot be installed")) << r.error();
        EXPECT_EQ(i.ejecutar(), "version 47.0.0\n") << que;
        EXPECT_TRUE(fs::exists(i.carpeta / "solo-en-la-vieja")) << que;
        // Even a failed attempt may leave nothing next to the folder.
        EXPECT_EQ(i.junto_a_la_carpeta(), std::set<std::string>{"quenlora"}) << que;
    }
}

TEST(Instalacion, UnaCarpetaSinMarcaNoSeSustituyeYLoDiceSinHablarDePermisos) {
    struct Caso {
        const char* que;
        std::function<void(const fs::path&)> preparar;
        const char* motivo;
    };
    const Caso casos[] = {
        {"sin marca", [](const fs::path& marca) { fs::remove(marca); },
         "it holds no quenlora-actualizable file"},
        {"la marca es una carpeta",
         [](const fs::path& marca) {
             fs::remove(marca);
             fs::create_directory(marca);
         },
         "its quenlora-actualizable is not a file"},
    };
    for (const auto& [que, preparar, motivo] : casos) {
        Instalado i;
        preparar(i.carpeta / "quenlora-actualizable");
        auto admite = instalacion::admite_actualizaciones(i.carpeta);
        ASSERT_FALSE(admite) << que;
        EXPECT_EQ(instalacion::texto(admite.error()),
                  std::string("the program's folder is not an updatable install: ") + motivo)
            << que;
        // instalar must give the same reason as admite_actualizaciones and keep the old program.
        auto r = instalacion::instalar(paquete_de("48.0.0"), i.carpeta, "quenlora");
        ASSERT_FALSE(r) << que;
        EXPECT_NE(r.error().find(motivo), std::string::npos) << r.error();
        EXPECT_EQ(i.ejecutar(), "version 47.0.0\n") << que;
    }
}

TEST(Instalacion, UnaCarpetaEnOtraQueNoSePuedeEscribirLoDice) {
    Instalado i;
    // The person running the program may not write beside its folder.
    const int codigo = prueba::sin_poder_escribir_en(i.tmp.ruta(), [&] {
        auto admite = instalacion::admite_actualizaciones(i.carpeta);
        if (admite) return 3;
        const std::string esperado = "the program's folder is not an updatable install: the "
                                     "folder around it, " +
                                     i.tmp.ruta().string() + ", cannot be written: ";
        return instalacion::texto(admite.error()).starts_with(esperado) ? 0 : 4;
    });
    EXPECT_EQ(codigo, 0);
}

TEST(Instalacion, UnaInstalacionInterrumpidaDejaElProgramaViejoYLaSiguienteLimpia) {
    Instalado i;
    const std::string paquete = paquete_de("48.0.0");
    // The process dies after unpacking, before the switch.
    prueba::en_proceso_hijo([&] {
        // SIGKILL ends the process with no cleanup, leaving the prepared copy beside the folder.
        // The return of 1 is reached only if preparar fails.
        if (instalacion::preparar(paquete, i.carpeta, "quenlora")) ::kill(::getpid(), SIGKILL);
        return 1;
    });
    EXPECT_EQ(i.ejecutar(), "version 47.0.0\n");
    // Two entries: the folder plus what preparar left.
    EXPECT_EQ(i.junto_a_la_carpeta().size(), 2u);

    // The next install must succeed despite the leftover and remove it.
    ASSERT_TRUE(instalacion::instalar(paquete, i.carpeta, "quenlora"));
    EXPECT_EQ(i.ejecutar(), "version 48.0.0\n");
    EXPECT_EQ(i.junto_a_la_carpeta(), std::set<std::string>{"quenlora"});
}

} // namespace
} // namespace quenlora

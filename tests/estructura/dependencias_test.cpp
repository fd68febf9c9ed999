// Every quoted #include of src/ must point to the same library or one below it, so that the
// libraries keep one direction and none can come to need one above it.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// The libraries each library may include, itself among them.
const std::map<std::string, std::set<std::string>>& permitidas() {
    // The table is built once, on the first call, by a lambda that runs at once; every later call
    // returns the same static map. Each layer's set holds the layers below it plus itself, so the
    // sets nest: base, then plataforma, then contexto, then nucleo.
    static const std::map<std::string, std::set<std::string>> tabla = [] {
        const std::set<std::string> base{"base"};
        const std::set<std::string> plataforma{"base", "plataforma"};
        const std::set<std::string> contexto{"base", "plataforma", "contexto"};
        const std::set<std::string> nucleo{"base", "plataforma", "contexto", "nucleo"};
        // mas takes its set by value, so each entry gets its own enlarged copy and the named layer
        // sets stay as they were.
        auto mas = [](std::set<std::string> s, std::initializer_list<std::string> otras) {
            s.insert(otras);
            return s;
        };
        return std::map<std::string, std::set<std::string>>{
            {"base", base},
            {"plataforma", plataforma},
            {"contexto", contexto},
            {"nucleo", nucleo},
            {"acceso", mas(nucleo, {"acceso"})},
            {"espacio", mas(nucleo, {"acceso", "espacio"})},
            {"caja", mas(nucleo, {"acceso", "caja"})},
            // The back ends hand page messages to the core's bridge and serve the internal
            // scheme; neither knows a subsystem or the other back end.
            {"plataforma/memoria", mas(nucleo, {"plataforma/memoria"})},
            {"plataforma/linux", mas(nucleo, {"plataforma/linux"})},
            // The program is put together over everything but the test doubles.
            {"app", mas(nucleo, {"acceso", "espacio", "caja", "plataforma/linux", "app"})},
        };
    }();
    return tabla;
}

// The library of a path relative to src/ ("nucleo/ajustes.cpp" → "nucleo").
std::string biblioteca_de(const std::string& ruta) {
    // The two back ends are checked first because they sit under plataforma/:
    // "plataforma/linux/x.hpp" must give "plataforma/linux", not "plataforma". The prefix keeps
    // its slash so only a whole directory name matches, and the slash is dropped from the name
    // returned.
    for (std::string back_end : {"plataforma/memoria/", "plataforma/linux/"})
        if (ruta.starts_with(back_end)) return back_end.substr(0, back_end.size() - 1);
    // A path with no slash, such as a file straight under src/ or an include like "sitio.hpp",
    // gives the empty name, which has no entry in the table.
    auto barra = ruta.find('/');
    return barra == std::string::npos ? std::string() : ruta.substr(0, barra);
}

// "file:line: text" for each include against the direction, in file order.
std::vector<std::string> inclusiones_contrarias(const fs::path& fuentes) {
    // Only quoted includes match, so angle-bracket includes are never checked. Blanks are allowed
    // before and after '#', so "  #  include" counts. Group 1 captures the quoted path.
    static const std::regex inclusion(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<fs::path> archivos;
    // Headers, sources and .in files are all scanned, at any depth under the root.
    for (const auto& e : fs::recursive_directory_iterator(fuentes)) {
        auto ext = e.path().extension();
        if (e.is_regular_file() && (ext == ".hpp" || ext == ".cpp" || ext == ".in"))
            archivos.push_back(e.path());
    }
    // The directory iterator's order is unspecified, so sorting gives a stable report in path
    // order.
    std::sort(archivos.begin(), archivos.end());

    std::vector<std::string> contrarias;
    for (const auto& archivo : archivos) {
        // generic_string uses '/' separators, which the prefix and slash checks in biblioteca_de
        // rely on.
        const std::string relativa = fs::relative(archivo, fuentes).generic_string();
        const std::string propia = biblioteca_de(relativa);
        // A file whose library is not in the table, the empty name included, leaves reglas at
        // end(), so every quoted include in it is reported. An empty name is shown as "(sin
        // biblioteca)".
        auto reglas = permitidas().find(propia);
        std::ifstream entrada(archivo);
        std::string linea;
        // Numbering starts at 1 and counts blank lines too, so the reported number matches the
        // line in the file.
        for (int numero = 1; std::getline(entrada, linea); ++numero) {
            std::smatch m;
            if (!std::regex_search(linea, m, inclusion)) continue;
            const std::string incluida = biblioteca_de(m[1].str());
            // The included library comes from the include's own path. For example,
            // "acceso/sesion.hpp" in nucleo/c.cpp gives "acceso", which is not in nucleo's set.
            if (reglas == permitidas().end() || !reglas->second.contains(incluida))
                contrarias.push_back(relativa + ":" + std::to_string(numero) + ": " +
                                     (propia.empty() ? "(sin biblioteca)" : propia) +
                                     " no puede incluir \"" + m[1].str() + "\"");
        }
    }
    return contrarias;
}

TEST(Dependencias, NingunaInclusionDeLasFuentesVaContraLaDireccion) {
    auto contrarias = inclusiones_contrarias(QUENLORA_FUENTES);
    std::string lista;
    for (const auto& c : contrarias)
        lista += "\n  " + c;
    // On failure every offending include is printed, one per indented line, not just the first.
    EXPECT_TRUE(contrarias.empty()) << "inclusiones contra la dirección:" << lista;
}

TEST(Dependencias, UnaInclusionHaciaArribaOEntreHermanosSeNombraConSuLinea) {
    // The process id keeps runs on the same machine from sharing one scratch tree. remove_all then
    // clears anything left by an earlier run with the same id.
    const fs::path raiz =
        fs::temp_directory_path() / ("dependencias-" + std::to_string(::getpid()));
    fs::remove_all(raiz);
    // The temporary ofstream is closed at the end of the statement, so each file is complete
    // before the scan reads it.
    auto escribir = [&](const std::string& ruta, const std::string& texto) {
        fs::create_directories((raiz / ruta).parent_path());
        std::ofstream(raiz / ruta) << texto;
    };
    escribir("base/a.hpp", "#pragma once\n#include <string>\n#include \"base/b.hpp\"\n");
    escribir("nucleo/c.cpp", "#include \"nucleo/c.hpp\"\n\n  #  include \"acceso/sesion.hpp\"\n");
    escribir("espacio/d.cpp", "#include \"caja/escpos.hpp\"\n#include \"acceso/panel.hpp\"\n");
    escribir("plataforma/memoria/e.cpp", "#include \"plataforma/linux/x.hpp\"\n");
    escribir("plataforma/f.hpp", "#include \"nucleo/json.hpp\"\n");
    escribir("app/g.cpp", "#include \"plataforma/memoria/aplicacion.hpp\"\n");

    // The expected list is in sorted path order, which matches the sort of the scanned files.
    EXPECT_EQ(inclusiones_contrarias(raiz),
              (std::vector<std::string>{
                  "app/g.cpp:1: app no puede incluir \"plataforma/memoria/aplicacion.hpp\"",
                  "espacio/d.cpp:1: espacio no puede incluir \"caja/escpos.hpp\"",
                  "nucleo/c.cpp:3: nucleo no puede incluir \"acceso/sesion.hpp\"",
                  "plataforma/f.hpp:1: plataforma no puede incluir \"nucleo/json.hpp\"",
                  "plataforma/memoria/e.cpp:1: plataforma/memoria no puede incluir "
                  "\"plataforma/linux/x.hpp\"",
              }));
    // EXPECT_EQ does not return on failure, so the scratch tree is removed either way.
    fs::remove_all(raiz);
}

} // namespace

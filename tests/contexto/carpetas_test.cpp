/*
 * Checks how carpetas_de_la_app derives the config, data and log folders from an injected
 * environment. An absolute XDG variable is used as given, while a relative or empty one falls back
 * to a folder under HOME, and logs sit under the data folder.
 */
#include "base/carpetas.hpp"
#include "contexto/configuracion.hpp"

#include <map>

#include <gtest/gtest.h>

namespace quenlora {
namespace {

// The map is copied into the lambda so the lookup outlives the argument; a name not in it gives
// nullopt.
Entorno entorno(std::map<std::string, std::string> v) {
    return [v](std::string_view n) -> std::optional<std::string> {
        auto it = v.find(std::string(n));
        if (it == v.end()) return std::nullopt;
        return it->second;
    };
}

TEST(Carpetas, SiguenLasVariablesXdgYSinoLaCarpetaPersonal) {
    const auto c = configuracion::carpetas_de_la_app(
        entorno({{"HOME", "/home/ana"}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_DATA_HOME", "rel"}}));
    EXPECT_EQ(c.configuracion.value(), "/cfg/com.quenlora.website");
    EXPECT_EQ(c.datos.value(), "/home/ana/.local/share/com.quenlora.website");
    EXPECT_EQ(c.registros.value(), "/home/ana/.local/share/com.quenlora.website/logs");

    const auto d = configuracion::carpetas_de_la_app(
        entorno({{"HOME", "/home/ana"}, {"XDG_CONFIG_HOME", ""}}));
    EXPECT_EQ(d.configuracion.value(), "/home/ana/.config/com.quenlora.website");
}

TEST(Carpetas, SinCarpetaPersonalNoHayCarpetas) {
    const auto c = configuracion::carpetas_de_la_app(entorno({}));
    EXPECT_FALSE(c.configuracion);
    EXPECT_FALSE(c.registros);
    // With nothing set there are no folders, yet an absolute XDG_DATA_HOME alone still yields the
    // log folder.
    EXPECT_TRUE(configuracion::carpetas_de_la_app(entorno({{"XDG_DATA_HOME", "/d"}})).registros);
}

} // namespace
} // namespace quenlora

#include "contexto/permisos.hpp"

#include <set>

#include <gtest/gtest.h>

namespace quenlora::permisos {
namespace {

TEST(Permisos, DosPermisosPorComandoPropioYNingunoMas) {
    const auto manifiesto = manifiesto_propio();
    ASSERT_EQ(manifiesto.size(), 94u);
    std::set<std::string> identificadores;
    for (std::size_t i = 0; i < comandos_propios.size(); ++i) {
        const std::string comando(comandos_propios[i]);
        const Permiso& permite = manifiesto[i];
        const Permiso& niega = manifiesto[comandos_propios.size() + i];
        EXPECT_TRUE(permite.identificador.starts_with("allow-")) << permite.identificador;
        EXPECT_EQ(permite.permitidos, std::vector<std::string>{comando});
        EXPECT_TRUE(permite.denegados.empty());
        EXPECT_TRUE(niega.identificador.starts_with("deny-")) << niega.identificador;
        EXPECT_TRUE(niega.permitidos.empty());
        EXPECT_EQ(niega.denegados, std::vector<std::string>{comando});
        identificadores.insert(permite.identificador);
        identificadores.insert(niega.identificador);
    }
    EXPECT_EQ(identificadores.size(), 94u);
}

TEST(Permisos, IdentificadoresConGuionesEnLugarDeGuionesBajos) {
    const auto manifiesto = manifiesto_propio();
    const struct {
        std::size_t posicion;
        std::string identificador;
    } casos[] = {
        {0, "allow-abrir-cajon"},
        {25, "allow-login-quenlora"},
        {35, "allow-productos-de-la-persona"},
        {43, "allow-ver-catalogo-en-la-web"},
        {45, "allow-window-set-backdrop"},
        {47 + 45, "deny-window-set-backdrop"},
        {93, "deny-zoom-producto"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(manifiesto[c.posicion].identificador, c.identificador);
    EXPECT_EQ(manifiesto[45].permitidos, std::vector<std::string>{"window_set_backdrop"});
}

TEST(Permisos, LosComandosVanEnOrdenSinRepetirse) {
    EXPECT_TRUE(std::is_sorted(comandos_propios.begin(), comandos_propios.end()));
    EXPECT_EQ(std::set<std::string_view>(comandos_propios.begin(), comandos_propios.end()).size(),
              comandos_propios.size());
}

} // namespace
} // namespace quenlora::permisos

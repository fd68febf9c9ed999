#include "acceso/panel.hpp"

#include <gtest/gtest.h>

#include "plataforma/memoria/servicios.hpp"

namespace quenlora {
namespace {

TEST(Panel, LaVariableDeEntornoSoloValeConHttpsYAlgoDetras) {
    const std::string integrada = "https://panel.quenlora.example";
    const struct {
        std::optional<std::string> variable;
        std::string url;
    } casos[] = {
        {std::nullopt, integrada},
        {"", integrada},
        {"https://", integrada},
        {"http://panel.otro", integrada},
        {"HTTPS://panel.otro", integrada},
        {"https://panel.otro/ruta/", "https://panel.otro/ruta"},
        {"https://panel.otro//", "https://panel.otro"},
        {"https:///", "https:"},
        {"https://panel\xff.otro", integrada},
    };
    for (const auto& c : casos) {
        memoria::SistemaEnMemoria sistema;
        sistema.fijar_variable("QUENLORA_PANEL_URL", c.variable);
        EXPECT_EQ(url_del_panel(sistema), c.url) << c.variable.value_or("(sin variable)");
    }
}

} // namespace
} // namespace quenlora

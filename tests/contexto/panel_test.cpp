/*
 * Tests how the panel's base address is chosen. `elegir_url_del_panel` takes an optional value and
 * a built-in fallback. It returns the value with its trailing slashes cut, but only when the
 * result is still an https address with a host; otherwise it returns the fallback. `url_del_panel`
 * feeds it the variable QUENLORA_PANEL_URL, read either through an `Entorno` lookup function or
 * from a `memoria::SistemaEnMemoria`.
 */
#include "contexto/panel.hpp"

#include <gtest/gtest.h>

#include "plataforma/memoria/servicios.hpp"

namespace quenlora {
namespace {

TEST(Panel, LaVariableValeSoloSiEmpiezaPorHttpsYTieneAlgoMas) {
    // The fallback is a distinct address, so any case that expects it shows the given value was
    // rejected rather than passed through.
    constexpr std::string_view integrada = "https://integrada.example";
    const struct {
        std::optional<std::string_view> valor;
        std::string_view esperado;
    } casos[] = {
        {std::nullopt, integrada},
        {"", integrada},
        {"https://", integrada},
        {"http://panel.example", integrada},
        {"HTTPS://panel.example", integrada},
        {" https://panel.example", integrada},
        {"https://panel.example", "https://panel.example"},
        {"https://panel.example/base/", "https://panel.example/base"},
        {"https://panel.example//", "https://panel.example"},
        {"https://127.0.0.1:8443", "https://127.0.0.1:8443"},
        // What is left after cleaning must still be an https address with a host: appending
        // an endpoint's path to anything less would reach another host.
        {"https:///", integrada},
        {"https:////", integrada},
        {"https://panel.example?x=1", integrada},
        {"https://panel.example#f", integrada},
        {"https://ana@panel.example", integrada},
        {"https://panel example", integrada},
    };
    // The streamed value names the failing case; an absent value is printed as "(sin valor)".
    for (const auto& c : casos) {
        EXPECT_EQ(elegir_url_del_panel(c.valor, integrada), c.esperado)
            << (c.valor ? *c.valor : "(sin valor)");
    }
}

TEST(Panel, LaDireccionIntegradaEsUnOrigenHttpsSinBarraFinal) {
    const auto integrada = direccion_integrada_del_panel();
    EXPECT_TRUE(integrada.starts_with("https://"));
    EXPECT_FALSE(integrada.ends_with("/"));
    EXPECT_GT(integrada.size(), 8u);
}

TEST(Panel, SeLeeDelEntornoYUnValorQueNoEsUtf8CuentaComoAusente) {
    // Builds an `Entorno` that answers only for QUENLORA_PANEL_URL and reports every other name as
    // unset.
    auto entorno = [](std::optional<std::string> valor) -> Entorno {
        return [valor](std::string_view n) -> std::optional<std::string> {
            if (n == "QUENLORA_PANEL_URL") return valor;
            return std::nullopt;
        };
    };
    EXPECT_EQ(url_del_panel(entorno("https://127.0.0.1:4443/")), "https://127.0.0.1:4443");
    EXPECT_EQ(url_del_panel(entorno(std::nullopt)), direccion_integrada_del_panel());
    // A 0xFF byte never occurs in valid UTF-8, so this value is treated like an unset variable and
    // the built-in address is used.
    EXPECT_EQ(url_del_panel(entorno("https://panel\xff.example")), direccion_integrada_del_panel());
}

TEST(Panel, LosHechosDelSistemaDanLaVariableYUnaNoUtf8NoCuenta) {
    // This is the built-in address that `url_del_panel(sistema)` is expected to fall back to for
    // every rejected case below.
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
        {"https:///", integrada},
        {"https://panel\xff.otro", integrada},
    };
    for (const auto& c : casos) {
        // A fresh in-memory system for each case, so a variable set by one case cannot leak into
        // the next.
        memoria::SistemaEnMemoria sistema;
        sistema.fijar_variable("QUENLORA_PANEL_URL", c.variable);
        EXPECT_EQ(url_del_panel(sistema), c.url) << c.variable.value_or("(sin variable)");
    }
}

} // namespace
} // namespace quenlora

#include "espacio/apertura.hpp"

#include <gtest/gtest.h>

#include "espacio/scripts_de_producto.hpp"

namespace quenlora {
namespace {

TEST(AgenteDeProducto, LimpiaLaBaseYLaVersionYAnadeElSufijo) {
    const struct {
        std::string agente, version, esperado;
    } casos[] = {
        {"Mozilla/5.0 (X11)", "1.2.3",
         "Mozilla/5.0 (X11) QuenloraApp/1.2.3 QuenloraPlat/escritorio"},
        {"  \t\x01\n\u00a0", "1.0", "QuenloraApp/1.0 QuenloraPlat/escritorio"},
        {"", "1.2.3+build/7", "QuenloraApp/1.2.3build7 QuenloraPlat/escritorio"},
        {" Base\x7f\u0085 ñ  \u3000", "v", " Base ñ QuenloraApp/v QuenloraPlat/escritorio"},
        {"a", "0123456789.0123456789-0123456789",
         "a QuenloraApp/0123456789.0123456789-01 "
         "QuenloraPlat/escritorio"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(agente_de_producto(c.agente, c.version), c.esperado) << c.agente;
    // At most 400 characters of the base are kept, counted after the controls are dropped.
    const std::string larga = std::string(10, '\x02') + std::string(399, 'x') + "ñyz";
    EXPECT_EQ(agente_de_producto(larga, "1"),
              std::string(399, 'x') + "ñ QuenloraApp/1 QuenloraPlat/escritorio");
}

TEST(ScriptsDeProducto, LosValoresEntranComoLiteralesSinEscaparse) {
    const std::string caja = script_puente_caja("https://facturacion.example");
    EXPECT_NE(caja.find(R"("https://facturacion.example")"), std::string::npos);
    EXPECT_NE(caja.find(R"("/tpv/")"), std::string::npos);
    EXPECT_NE(caja.find(R"("__QUENLORA_INTERNO__")"), std::string::npos);
    EXPECT_EQ(caja.find('@'), std::string::npos);
    const std::string armazon = crear_script_armazon("2.0.1\"+alert(1)+\"-beta");
    EXPECT_NE(armazon.find(R"("2.0.1alert1-beta")"), std::string::npos);
    EXPECT_EQ(armazon.find("alert(1)"), std::string::npos);
    EXPECT_EQ(armazon.find("@VERSION@"), std::string::npos);
}

} // namespace
} // namespace quenlora

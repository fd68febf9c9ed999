// The WebKit side of the bridge: the scripts the shell injects or evaluates, and the origin by
// which a view follows its committed document.

#include <gtest/gtest.h>

#include "plataforma/linux/mensajes_del_puente.hpp"

namespace quenlora::escritorio {
namespace {

using namespace puente;

TEST(Puente, ElScriptDelPuenteLlevaElSecretoComoTextoJson) {
    const std::string script = script_del_puente("abc\"</script>");
    EXPECT_NE(script.find(R"(const secreto = "abc\"</script>";)"), std::string::npos);
    EXPECT_NE(script.find(R"(const origenInterno = "quenlora-app://localhost";)"),
              std::string::npos);
    EXPECT_NE(script.find(R"(const nombreDelManejador = "quenlora";)"), std::string::npos);
    EXPECT_EQ(script.find("@SECRETO@"), std::string::npos);
    EXPECT_EQ(script.find("@ORIGEN_INTERNO@"), std::string::npos);
    EXPECT_EQ(script.find("@MANEJADOR@"), std::string::npos);
    EXPECT_EQ(script.find("@ENTREGA@"), std::string::npos);
}

TEST(Puente, LaEntregaDeUnEventoLlamaALaPaginaConSuSecreto) {
    EXPECT_EQ(script_de_entrega("s", "descarga-terminada", Json({{"id", 3}})),
              R"(window["__quenlora_entrega__"]?.("s","descarga-terminada",{"id":3});)");
}

TEST(Puente, ElOrigenEsEsquemaHostYPuerto) {
    struct Caso {
        std::string_view a, b;
        bool mismo;
    };
    const Caso casos[] = {
        {"quenlora-app://localhost/index.html", "quenlora-app://localhost/index.html#/p/crm", true},
        {"quenlora-app://localhost/", "quenlora-app://otro/", false},
        {"https://facturacion.quenlora.example/tpv", "https://facturacion.quenlora.example/x?y",
         true},
        {"https://facturacion.quenlora.example/tpv", "http://facturacion.quenlora.example/tpv",
         false},
        {"https://a.example/", "https://a.example:8443/", false},
        {"https://a.example/", "https://a.example:443/", true},
        {"https://a.example/", "quenlora-app://localhost/", false},
        {"mailto:ana@example.com", "mailto:ana@example.com", false},
        {"", "", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(mismo_origen(c.a, c.b), c.mismo) << c.a << " / " << c.b;
}

} // namespace
} // namespace quenlora::escritorio

// The WebKit side of the bridge: the scripts the shell injects or evaluates, and the origin by
// which a view follows its committed document.

#include <regex>

#include <gtest/gtest.h>

#include "plataforma/linux/avisos_de_navegacion.hpp"
#include "plataforma/linux/mensajes_del_puente.hpp"

namespace quenlora::escritorio {
namespace {

using namespace puente;

TEST(Puente, LosScriptsDeLosDosMundosLlevanSusValoresComoTextosJson) {
    const std::string pagina = script_del_puente();
    EXPECT_NE(pagina.find(R"(const origenInterno = "quenlora-app://localhost";)"),
              std::string::npos);
    EXPECT_NE(pagina.find(R"(const eventoDeLlamada = "quenlora:llamada";)"), std::string::npos);
    const std::string programa = script_del_programa();
    EXPECT_NE(programa.find(R"(manejadores["quenlora"])"), std::string::npos);
    EXPECT_NE(programa.find(R"(const maximoDeBytes = Number("1048576");)"), std::string::npos);
    EXPECT_NE(programa.find(R"(const textoGrande = "mensaje del puente demasiado grande";)"),
              std::string::npos);
    for (const std::string* script : {&pagina, &programa})
        for (std::string_view marca :
             {"@ORIGEN_INTERNO@", "@MANEJADOR@", "@ENTREGA@", "@MAXIMO@", "@EVENTO_LLAMADA@",
              "@EVENTO_RESPUESTA@", "@GLOBAL@", "@MARCA_RESPUESTA@"})
            EXPECT_EQ(script->find(marca), std::string::npos) << marca;
    // The page's world holds nothing of the program's: no handler, no delivery function.
    EXPECT_EQ(pagina.find("messageHandlers"), std::string::npos);
    EXPECT_EQ(pagina.find("__quenlora_entrega__"), std::string::npos);
}

// The navigation start script writes its notices with the very marks the shell reads them by:
// each mark comes once, as the value filled in, and nothing is left to fill.
TEST(Puente, ElScriptDeNavegacionAvisaConLasMarcasQueElProgramaLee) {
    const std::string script = script_de_navegacion();
    const auto literal = [](std::string_view valor) { return Json(std::string(valor)).dump(); };
    for (const auto& [linea, marca] :
         {std::pair{"const marcaEntera = " + literal(aviso_entero) + ";", aviso_entero},
          std::pair{"const marcaCortada = " + literal(aviso_cortado) + ";", aviso_cortado}}) {
        EXPECT_NE(script.find(linea), std::string::npos) << linea;
        EXPECT_EQ(script.find(marca), script.rfind(marca)) << marca << " escrita otra vez";
    }
    EXPECT_NE(script.find("const maximo = Number(" +
                          literal(std::to_string(maximo_direccion_avisada)) + ");"),
              std::string::npos);
    EXPECT_NE(script.find("manejadores[" + literal(manejador_de_navegacion) + "]"),
              std::string::npos);
    EXPECT_FALSE(std::regex_search(script, std::regex(R"("@[A-Z_]+@")")));
}

TEST(Puente, LaEntregaDeUnEventoLlamaAlMundoDelPrograma) {
    // The payload as JSON text, which the program's world reads as JSON.
    EXPECT_EQ(script_de_entrega("descarga-terminada", Json({{"id", 3}})),
              R"(window["__quenlora_entrega__"]?.("descarga-terminada","{\"id\":3}");)");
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

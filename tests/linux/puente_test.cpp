// The bridge's pure parts: the message a page posts, the secret, the answer's envelope, the
// scripts the shell injects or evaluates, the origin of a document, and the listeners.

#include <gtest/gtest.h>

#include "plataforma/linux/eventos.hpp"
#include "plataforma/linux/mensajes_del_puente.hpp"

namespace quenlora::escritorio {
namespace {

using namespace puente;

TEST(Puente, UnMensajeTraeSecretoComandoYArgumentos) {
    auto m = leer_mensaje(R"({"secreto":"s","comando":"ajustes_leer","argumentos":{"a":[1]}})");
    ASSERT_TRUE(m.has_value()) << m.error();
    EXPECT_EQ(m->secreto, "s");
    EXPECT_EQ(m->comando, "ajustes_leer");
    EXPECT_EQ(m->argumentos, Json({{"a", {1}}}));
}

TEST(Puente, UnMensajeMalFormadoSeRechaza) {
    for (
        std::string_view texto : {
            "",
            "no es json",
            "[]",
            R"({"comando":"ajustes_leer","argumentos":{}})",
            R"({"secreto":1,"comando":"ajustes_leer","argumentos":{}})",
            R"({"secreto":"s","comando":null,"argumentos":{}})",
            R"({"secreto":"s","comando":"ajustes_leer"})",
            // A repeated key could hide a second command name from a reader that keeps the
            // first one.
            R"({"secreto":"s","comando":"ajustes_leer","comando":"cerrar_sesion","argumentos":{}})",
        }) {
        auto m = leer_mensaje(texto);
        ASSERT_FALSE(m.has_value()) << texto;
        EXPECT_TRUE(m.error().starts_with("mensaje del puente no válido")) << m.error();
    }
}

TEST(Puente, ElSecretoDebeSerIgualEntero) {
    const std::string secreto = nuevo_secreto();
    EXPECT_EQ(secreto.size(), 43u);
    EXPECT_NE(secreto, nuevo_secreto());
    EXPECT_TRUE(mismo_secreto(secreto, secreto));
    EXPECT_FALSE(mismo_secreto(secreto, secreto.substr(0, 42)));
    EXPECT_FALSE(mismo_secreto(secreto, secreto + "x"));
    EXPECT_FALSE(mismo_secreto(secreto, ""));
    std::string otro = secreto;
    otro.back() = otro.back() == 'A' ? 'B' : 'A';
    EXPECT_FALSE(mismo_secreto(secreto, otro));
    // No view has an empty secret, so nothing matches one.
    EXPECT_FALSE(mismo_secreto("", ""));
}

TEST(Puente, LaRespuestaVaEnUnSobreAscii) {
    EXPECT_EQ(sobre(Resultado(Json({{"email", "ana@example.com"}}))),
              R"({"ok":{"email":"ana@example.com"}})");
    EXPECT_EQ(sobre(Resultado(std::unexpected(Json("Command x not allowed by ACL")))),
              R"({"error":"Command x not allowed by ACL"})");
    EXPECT_EQ(sobre(Resultado(std::unexpected(Json({{"kind", "red"}, {"message", "sin red"}})))),
              R"({"error":{"kind":"red","message":"sin red"}})");
    EXPECT_EQ(sobre(Resultado(Json(nullptr))), R"({"ok":null})");
    // Line and paragraph separators and non-ASCII text are escaped; bytes that are not UTF-8
    // become U+FFFD instead of failing the answer.
    EXPECT_EQ(sobre(Resultado(Json("ñ\u2028"))), R"({"ok":"\u00f1\u2028"})");
    EXPECT_EQ(sobre(Resultado(Json(std::string("a\xff")))), R"({"ok":"a\ufffd"})");
}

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

TEST(Oyentes, UnaPaginaSoloRecibeLosEventosQueEscucha) {
    Oyentes oyentes;
    EXPECT_FALSE(oyentes.escucha("producto-listo"));
    oyentes.escuchar("producto-listo", 1);
    oyentes.escuchar("producto-listo", 2);
    oyentes.escuchar("sesion-caducada", 3);
    EXPECT_TRUE(oyentes.escucha("producto-listo"));
    EXPECT_FALSE(oyentes.escucha("correo-no-leidos"));
    oyentes.dejar(1);
    EXPECT_TRUE(oyentes.escucha("producto-listo"));
    oyentes.dejar(2);
    oyentes.dejar(2);
    EXPECT_FALSE(oyentes.escucha("producto-listo"));
    EXPECT_TRUE(oyentes.escucha("sesion-caducada"));
    oyentes.olvidar_todos();
    EXPECT_FALSE(oyentes.escucha("sesion-caducada"));
}

TEST(Oyentes, LaPeticionDeEscucharLlevaUnNombreValidoYUnNumero) {
    auto bien = leer_peticion_de_oyente({{"evento", "deep-link://new-url"}, {"id", 7}});
    ASSERT_TRUE(bien.has_value());
    EXPECT_EQ(bien->evento, "deep-link://new-url");
    EXPECT_EQ(bien->id, 7u);
    for (const Json& mala :
         {Json::array(), Json({{"id", 1}}), Json({{"evento", ""}, {"id", 1}}),
          Json({{"evento", "con espacio"}, {"id", 1}}), Json({{"evento", "x"}, {"id", -1}}),
          Json({{"evento", "x"}, {"id", "1"}})})
        EXPECT_FALSE(leer_peticion_de_oyente(mala).has_value()) << mala.dump();
}

} // namespace
} // namespace quenlora::escritorio

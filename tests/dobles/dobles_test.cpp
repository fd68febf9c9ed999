/*
 * Tests the test doubles themselves. It covers the unsigned identity token, the stored signing key
 * pair and the HTTPS `ServidorDePrueba`. A fixture pairs an `AutoridadDePrueba` with a server
 * built on it, and its client trusts only that authority. The server tests check queued before
 * fixed responses, 404 for unknown routes, the request log and held responses released by the
 * test.
 */
#include <future>

#include <gtest/gtest.h>

#include "base/archivo.hpp"
#include "base/cripto.hpp"
#include "base/firma.hpp"
#include "base/http.hpp"
#include "dobles/autoridad_de_prueba.hpp"
#include "dobles/firma_de_prueba.hpp"
#include "dobles/servidor_de_prueba.hpp"
#include "dobles/token_de_prueba.hpp"

namespace quenlora::prueba {
namespace {

TEST(TokenDePrueba, LlevaLasAfirmacionesEnSuParteCentralYNingunaFirma) {
    const Json afirmaciones = {{"email", "ana@example.com"}, {"name", "Ana"}, {"exp", 4102444800}};
    const std::string token = token_de_identidad_sin_firmar(afirmaciones);
    // A token is header.payload.signature; here the second dot must be the last character, so the
    // signature is empty.
    const auto p1 = token.find('.');
    const auto p2 = token.find('.', p1 + 1);
    ASSERT_NE(p2, std::string::npos);
    EXPECT_EQ(p2, token.size() - 1);
    // No '=' anywhere, as base64url in tokens is written without padding.
    EXPECT_EQ(token.find('='), std::string::npos);
    auto centro = cripto::desde_base64_url(token.substr(p1 + 1, p2 - p1 - 1));
    ASSERT_TRUE(centro.has_value());
    EXPECT_EQ(json::leer(*centro).value(), afirmaciones);
    // The header must declare the algorithm "none".
    EXPECT_EQ(json::leer(cripto::desde_base64_url(token.substr(0, p1)).value()).value()["alg"],
              "none");
}

// The test build is given the stored public key (scripts/probar.sh) and the suite's double
// signs with the stored secret one: the two halves must belong together.
TEST(ClavesDeFirma, LaClaveDePruebaGuardadaFirmaLoQueSuMitadPublicaVerifica) {
    const std::string carpeta = QUENLORA_DATOS_PRUEBA "/actualizaciones/";
    const ClavesDeFirma claves(archivo::leer(carpeta + "clave-de-prueba.sec").value());
    const std::string publica =
        cripto::base64(archivo::leer(carpeta + "clave-de-prueba.pub").value());
    EXPECT_EQ(claves.publica(), publica);
    EXPECT_TRUE(firma::verificar("paquete", publica, claves.firmar("paquete")).has_value());
    // Keys made at random must produce a signature that the stored public key rejects.
    EXPECT_FALSE(
        firma::verificar("paquete", publica, ClavesDeFirma().firmar("paquete")).has_value());
}

class ServidorDePruebaTest : public ::testing::Test {
  protected:
    // The request trusts only the authority's certificate, and the environment answers every name
    // as unset. It returns "<status> <body>" or the client's error text.
    std::expected<std::string, std::string> pedir(const std::string& ruta) {
        OpcionesClienteHttp op;
        op.raices_pem = autoridad.certificado_pem();
        op.entorno = [](std::string_view) { return std::optional<std::string>(); };
        PeticionHttp p;
        p.url = panel.origen() + ruta;
        auto r = ClienteHttp::crear(op).value().enviar(p);
        if (!r) return std::unexpected(r.error().texto);
        auto cuerpo = r->leer_todo();
        if (!cuerpo) return std::unexpected(cuerpo.error().texto);
        return std::to_string(r->estado()) + " " + *cuerpo;
    }

    // Declared before `panel`, so it is constructed first and is ready when the server is built
    // from it.
    AutoridadDePrueba autoridad;
    ServidorDePrueba panel{autoridad};
};

TEST_F(ServidorDePruebaTest, UsaLasRespuestasEnColaAntesDeLaFijaYSinGuionDa404) {
    RespuestaDePrueba fija, primera, segunda;
    fija.cuerpo = "fija";
    primera.cuerpo = "primera";
    segunda.cuerpo = "segunda";
    panel.responder("GET", "/r", fija);
    panel.encolar("GET", "/r", primera);
    panel.encolar("GET", "/r", segunda);
    EXPECT_EQ(pedir("/r"), "200 primera");
    EXPECT_EQ(pedir("/r"), "200 segunda");
    // Queued responses are used first-in, first-out; once they are spent, the fixed response
    // answers.
    EXPECT_EQ(pedir("/r"), "200 fija");
    // An unknown route gets 404 with an empty body, and that request is still recorded, which
    // makes 4 in all.
    EXPECT_EQ(pedir("/otra"), "404 ");
    EXPECT_EQ(panel.peticiones().size(), 4u);
}

TEST_F(ServidorDePruebaTest, RetieneLaRespuestaHastaQueElTestLaLibera) {
    RespuestaDePrueba retenida;
    retenida.cuerpo = "liberada";
    retenida.retener = Retencion::respuesta;
    panel.responder("GET", "/r", retenida);
    // The request runs on another thread because its response is held until `liberar`.
    auto pedido = std::async(std::launch::async, [&] { return pedir("/r"); });
    ASSERT_TRUE(panel.esperar_retenidas(1));
    // The request is recorded while its response is still held.
    EXPECT_EQ(panel.peticiones().size(), 1u);
    panel.liberar();
    EXPECT_EQ(pedido.get(), "200 liberada");
}

} // namespace
} // namespace quenlora::prueba

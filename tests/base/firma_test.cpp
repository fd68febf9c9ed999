// Signatures in the minisign format, made with a key pair the test generates.

#include "base/firma.hpp"

#include <gtest/gtest.h>

#include "base/cripto.hpp"
#include "dobles/firma_de_prueba.hpp"

namespace quenlora {
namespace {

using prueba::ClavesDeFirma;

TEST(Firma, UnaFirmaBuenaVerificaEnSusDosFormas) {
    ClavesDeFirma claves;
    // The explicit length keeps the bytes after the embedded nul, so signing and verifying must
    // treat the data as bytes.
    const std::string datos("contenido del paquete\0con un nulo", 33);
    EXPECT_TRUE(firma::verificar(datos, claves.publica(), claves.firmar(datos)));
    EXPECT_TRUE(firma::verificar(datos, claves.publica(), claves.firmar(datos, true)));
}

TEST(Firma, RechazaDatosAlteradosOtraClaveYNingunaClave) {
    ClavesDeFirma claves;
    ClavesDeFirma otras;
    const std::string datos(10000, 'x');
    const std::string firma = claves.firmar(datos);
    std::string alterados = datos;
    alterados[5000] = 'y';

    // A signature that is wrongly accepted yields "aceptada", which fails every find below.
    auto malo = [](std::string_view d, std::string_view clave, std::string_view f) {
        auto r = firma::verificar(d, clave, f);
        return r ? std::string("aceptada") : r.error();
    };
    EXPECT_NE(malo(alterados, claves.publica(), firma).find("signature"), std::string::npos);
    EXPECT_NE(malo(datos, otras.publica(), firma).find("another key"), std::string::npos);
    EXPECT_NE(malo(datos, "", firma).find("no public key"), std::string::npos);
    // A key made only of spaces counts as no key.
    EXPECT_NE(malo(datos, "  ", firma).find("no public key"), std::string::npos);
    EXPECT_NE(malo(datos, claves.publica(), "no es base64!").find("base64"), std::string::npos);
    EXPECT_NE(malo(datos, claves.publica(), "").find("signature"), std::string::npos);
}

TEST(Firma, RechazaUnComentarioDeConfianzaCambiado) {
    ClavesDeFirma claves;
    const std::string datos = "paquete";
    // What firmar returns is Base64 of a whole signature file, so it is decoded here to edit it as
    // text.
    auto archivo = *cripto::desde_base64(claves.firmar(datos));
    auto pos = archivo.find("timestamp:");
    // Inserting a digit after "timestamp:" changes only the trusted comment, while the signature
    // over the data stays valid.
    archivo.replace(pos, 10, "timestamp:9");
    auto r = firma::verificar(datos, claves.publica(), cripto::base64(archivo));
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("trusted comment"), std::string::npos);
}

} // namespace
} // namespace quenlora

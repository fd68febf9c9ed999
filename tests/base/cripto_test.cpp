/*
 * Checks the hashing, Base64 and random helpers against fixed results. SHA-256 is compared as
 * lowercase hex. Base64 is checked in both directions, in the padded standard form and in the
 * unpadded URL form, and the PKCE case chains the two. Only the length and the inequality of two
 * draws are checked for randomness.
 */
#include "base/cripto.hpp"

#include <gtest/gtest.h>

namespace quenlora::cripto {
namespace {

// Two lowercase digits per byte, high nibble first, so 0xBA gives "ba".
std::string hex(const std::array<unsigned char, 32>& b) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (auto c : b) {
        s.push_back(d[c >> 4]);
        s.push_back(d[c & 15]);
    }
    return s;
}

TEST(Cripto, Sha256DeLosVectoresConocidos) {
    EXPECT_EQ(hex(sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(hex(sha256("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Cripto, Base64EstandarYSeguroParaUrl) {
    const struct {
        std::string datos, estandar, url;
    } casos[] = {
        {"", "", ""},
        {"f", "Zg==", "Zg"},
        {"fo", "Zm8=", "Zm8"},
        {"foo", "Zm9v", "Zm9v"},
        {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
        {"\xfb\xff\xbf", "+/+/", "-_-_"},
    };
    // Every row must round-trip, and the last row's bytes land on the alphabet's final two
    // symbols, where the two forms differ.
    for (const auto& c : casos) {
        EXPECT_EQ(base64(c.datos), c.estandar);
        EXPECT_EQ(base64_url(c.datos), c.url);
        EXPECT_EQ(desde_base64(c.estandar).value(), c.datos);
        EXPECT_EQ(desde_base64_url(c.url).value(), c.datos);
    }
    // Each form rejects the other's padding rule, and '$' belongs to neither alphabet.
    EXPECT_FALSE(desde_base64_url("Zg=="));
    EXPECT_FALSE(desde_base64("Zg"));
    EXPECT_FALSE(desde_base64_url("a$b"));
}

// The PKCE example: the verifier's SHA-256 in URL-safe Base64 is the S256 challenge.
TEST(Cripto, RetoPkceDelEjemploPublicado) {
    const std::string octetos = {
        char(116), char(24),  char(223), char(180), char(151), char(153), char(224), char(37),
        char(79),  char(250), char(96),  char(125), char(216), char(173), char(187), char(186),
        char(22),  char(212), char(37),  char(77),  char(105), char(214), char(191), char(240),
        char(91),  char(88),  char(5),   char(88),  char(83),  char(132), char(141), char(121)};
    // 32 octets are 256 bits, which take 43 unpadded characters.
    const std::string verificador = base64_url(octetos);
    EXPECT_EQ(verificador, "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
    // The hash is taken over the verifier's text, not over the raw octets.
    const auto resumen = sha256(verificador);
    EXPECT_EQ(base64_url(std::string(resumen.begin(), resumen.end())),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(Cripto, BytesAleatoriosDelLargoPedido) {
    const auto a = bytes_aleatorios(32);
    EXPECT_EQ(a.size(), 32u);
    // Two equal 32-byte draws would be a 1 in 2^256 chance.
    EXPECT_NE(a, bytes_aleatorios(32));
}

} // namespace
} // namespace quenlora::cripto

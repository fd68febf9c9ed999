/*
 * Tests the UTF-8 helpers: validity checking and lossy decoding by maximal subparts, reading and
 * re-encoding scalar by scalar, Unicode whitespace and control classification, and cutting,
 * trimming and splitting counted in characters rather than bytes.
 */
#include "base/utf8.hpp"

#include <gtest/gtest.h>

namespace quenlora::utf8 {
namespace {

TEST(Utf8, ValidaYDecodificaConPerdidaPorSubpartesMaximas) {
    struct Caso {
        std::string entrada;
        bool valido;
        std::string con_perdida;
    };
    // Each case pairs input bytes with their validity and expected lossy text. Each maximal
    // invalid subpart becomes one U+FFFD. So "\xE2\x82", a three-byte lead followed by a fitting
    // continuation, gives one replacement, while "\xC0\xAF" gives two because 0xC0 can never begin
    // a sequence.
    const Caso casos[] = {
        {"", true, ""},
        {"año €𝄞", true, "año €𝄞"},
        {"a\x80z", false, "a\uFFFDz"},
        {"\xC0\xAF", false, "\uFFFD\uFFFD"},           // overlong
        {"\xED\xA0\x80", false, "\uFFFD\uFFFD\uFFFD"}, // surrogate
        {"\xE2\x82", false, "\uFFFD"},                 // truncated: one maximal subpart
        {"\xE2\x82z", false, "\uFFFDz"},
        {"\xF4\x90\x80\x80", false, "\uFFFD\uFFFD\uFFFD\uFFFD"}, // beyond U+10FFFF
        {"\xF0\x9D\x84", false, "\uFFFD"},
        {"\xFF", false, "\uFFFD"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(es_valido(c.entrada), c.valido) << c.entrada;
        EXPECT_EQ(decodificar_con_perdida(c.entrada), c.con_perdida) << c.entrada;
        // Read scalar by scalar with loss, the same text as the lossy decoding.
        std::string leido;
        // The loop ends only because leer_con_perdida moves pos past every scalar or invalid
        // subpart it consumes. If it left pos unchanged, the loop would never end.
        for (std::size_t pos = 0; pos < c.entrada.size();)
            anadir(leido, leer_con_perdida(c.entrada, pos));
        EXPECT_EQ(leido, c.con_perdida) << c.entrada;
    }
}

TEST(Utf8, RecorreEscalaresYLosVuelveAEscribir) {
    const std::string texto = "ñ€𝄞a";
    std::u32string leidos;
    std::string reescrito;
    for (char32_t c : Escalares(texto)) {
        leidos.push_back(c);
        anadir(reescrito, c);
    }
    EXPECT_EQ(leidos, U"ñ€𝄞a");
    EXPECT_EQ(reescrito, texto);
    EXPECT_EQ(contar(texto), 4u);
}

TEST(Utf8, EspaciosBlancosYControles) {
    for (char32_t c :
         {U'\t', U'\n', U'\v', U'\f', U'\r', U' ', U'\u0085', U'\u00A0', U'\u1680', U'\u2000',
          U'\u200A', U'\u2028', U'\u2029', U'\u202F', U'\u205F', U'\u3000'}) {
        EXPECT_TRUE(es_espacio_blanco(c)) << static_cast<unsigned>(c);
    }
    // U+200B, U+FEFF and U+180E are format characters, not whitespace. NUL is a control but not a
    // blank.
    for (char32_t c : {U'a', U'\u200B', U'\uFEFF', U'\u180E', U'\0'}) {
        EXPECT_FALSE(es_espacio_blanco(c)) << static_cast<unsigned>(c);
    }
    for (char32_t c : {U'\0', U'\x1F', U'\x7F', U'\u0085', U'\u009F'})
        EXPECT_TRUE(es_control(c));
    for (char32_t c : {U' ', U'~', U'\u00A0'})
        EXPECT_FALSE(es_control(c));
}

TEST(Utf8, CortaRecortaYDividePorCaracteres) {
    // Counts are in scalars: the first three characters of "ñañaña" are "ñañ", which is five bytes
    // because each ñ takes two.
    EXPECT_EQ(cortar("ñañaña", 3), "ñañ");
    EXPECT_EQ(cortar("ab", 5), "ab");
    EXPECT_EQ(cortar("ab", 0), "");
    // Trimming uses the same Unicode blank set, so the ideographic space, the no-break space and
    // the newline at the ends go, while the inner ASCII space stays.
    EXPECT_EQ(recortar("\u3000 a b\u00A0\n"), "a b");
    EXPECT_EQ(recortar(" \t "), "");
    const auto piezas = dividir_en_blancos("  uno\u2028dos \t tres ");
    ASSERT_EQ(piezas.size(), 3u);
    EXPECT_EQ(piezas[0], "uno");
    EXPECT_EQ(piezas[1], "dos");
    EXPECT_EQ(piezas[2], "tres");
}

} // namespace
} // namespace quenlora::utf8

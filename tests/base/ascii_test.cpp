/*
 * Checks the byte classifiers, the case folding and the trimming helpers against the C library in
 * the "C" locale and against fixed strings. The first test walks all 256 byte values through a
 * table that pairs each classifier with the answer the library gives, or `valor <= 0x20` for the
 * class the library lacks. Each is called with both an int and a char.
 */
#include "base/ascii.hpp"

#include <cctype>
#include <string>

#include <gtest/gtest.h>

namespace quenlora::ascii {
namespace {

// Every byte, as char and as its unsigned value, against the classes of the "C" locale, which
// the test process keeps: no byte above 0x7F may fall in a class, whatever the signedness.
TEST(Ascii, CadaByteCaeEnLasClasesDelLocaleC) {
    for (int valor = 0; valor < 256; ++valor) {
        const char c = static_cast<char>(valor);
        const struct {
            const char* clase;
            bool (*nuestra)(int);
            bool esperada;
        } casos[] = {
            {"es_minuscula", es_minuscula, std::islower(valor) != 0},
            {"es_mayuscula", es_mayuscula, std::isupper(valor) != 0},
            {"es_letra", es_letra, std::isalpha(valor) != 0},
            {"es_cifra", es_cifra, std::isdigit(valor) != 0},
            {"es_alfanumerico", es_alfanumerico, std::isalnum(valor) != 0},
            {"es_hex", es_hex, std::isxdigit(valor) != 0},
            {"es_control", es_control, std::iscntrl(valor) != 0},
            {"es_control_o_espacio", es_control_o_espacio, valor <= 0x20},
            {"es_imprimible", es_imprimible, std::isprint(valor) != 0},
            {"es_blanco", es_blanco, std::isblank(valor) != 0},
        };
        for (const auto& k : casos) {
            EXPECT_EQ(k.nuestra(valor), k.esperada) << k.clase << " " << valor;
            // Where char is signed, bytes above 0x7F arrive here as negative ints, so the
            // classifiers must answer for those too.
            EXPECT_EQ(k.nuestra(c), k.esperada) << k.clase << " char " << valor;
        }
        EXPECT_EQ(a_minuscula(c), static_cast<char>(std::tolower(valor))) << valor;
        if (std::isxdigit(valor)) {
            // Only hex digits are checked, each against its value parsed in base 16, so 'F' and
            // 'f' both must give 15.
            EXPECT_EQ(valor_hex(valor), std::stoi(std::string(1, c), nullptr, 16)) << valor;
        }
    }
    EXPECT_FALSE(es_letra(fin) || es_cifra(fin) || es_hex(fin) || es_control_o_espacio(fin));
}

TEST(Ascii, ComparaSinMayusculasSoloLasLetrasAscii) {
    EXPECT_TRUE(iguales_sin_mayusculas("Content-Type", "content-TYPE"));
    EXPECT_FALSE(iguales_sin_mayusculas("Content-Type", "Content-Typ"));
    EXPECT_FALSE(iguales_sin_mayusculas("\xC3\x89", "\xC3\xA9")); // "É" and "é" stay apart
    // Folding by setting bit 0x20 on every byte would make these equal, so folding must touch
    // letters alone.
    EXPECT_FALSE(iguales_sin_mayusculas("[", "{"));               // 0x5B | 0x20 is 0x7B
    EXPECT_TRUE(empieza_sin_mayusculas("HTTPS://x", "https://"));
    EXPECT_TRUE(empieza_sin_mayusculas("<script>", "<SCRIPT"));
    EXPECT_FALSE(empieza_sin_mayusculas("http", "https"));
}

TEST(Ascii, RecortaSoloLosBytesPedidos) {
    EXPECT_EQ(recortar(" \tvalor \t", es_blanco), "valor");
    // Only space and tab are blanks, so a string that starts with '\r' and ends with '\n' is left
    // whole.
    EXPECT_EQ(recortar("\r valor\n", es_blanco), "\r valor\n");
    // '\x01' and the space go from the front, but '\x7F' is above 0x20 and stays.
    EXPECT_EQ(recortar("\x01 x \x7F", es_control_o_espacio), "x \x7F");
    EXPECT_EQ(recortar(" \t ", es_blanco), "");
}

} // namespace
} // namespace quenlora::ascii

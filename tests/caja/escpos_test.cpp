#include "caja/escpos.hpp"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quenlora {
namespace {

std::string bytes(std::initializer_list<unsigned> lista) {
    std::string b;
    for (unsigned x : lista)
        b.push_back(static_cast<char>(x));
    return b;
}

TEST(Escpos, IniciaYEscribeUnaLineaEnPaginaDeCodigos858) {
    auto b = iniciar_impresion();
    escribir_linea(b, "Hola");
    EXPECT_EQ(b, bytes({0x1B, 0x40, 0x1B, 0x74, 0x13, 0x48, 0x6F, 0x6C, 0x61, 0x0A}));

    BufferImpresion c;
    escribir_linea(c, "Señor €5");
    EXPECT_EQ(c, bytes({0x53, 0x65, 0xA4, 0x6F, 0x72, 0x20, 0xD5, 0x35, 0x0A}));

    BufferImpresion d;
    alinear(d, centrado);
    alinear(d, a_la_izquierda);
    EXPECT_EQ(d, bytes({0x1B, 0x61, 0x01, 0x1B, 0x61, 0x00}));
}

TEST(Escpos, LaMitadAltaCoincideConLaTablaDeReferencia) {
    std::ifstream archivo(QUENLORA_DATOS_PRUEBA "/caja/cp858.txt");
    ASSERT_TRUE(archivo);
    std::string linea;
    int vistos = 0;
    while (std::getline(archivo, linea)) {
        if (linea.empty() || linea[0] == '#') continue;
        std::istringstream campos(linea);
        std::string byte, punto;
        campos >> byte >> punto;
        ASSERT_EQ(punto.substr(0, 2), "U+") << linea;
        const auto c = static_cast<char32_t>(std::stoul(punto.substr(2), nullptr, 16));
        EXPECT_EQ(a_cp858(std::u32string(1, c)),
                  std::string(1, static_cast<char>(std::stoul(byte, nullptr, 16))))
            << linea;
        ++vistos;
    }
    EXPECT_EQ(vistos, 128);
    for (char32_t c = 0x20; c <= 0x7E; ++c) {
        EXPECT_EQ(a_cp858(std::u32string(1, c)), std::string(1, static_cast<char>(c)));
    }
    // All of Latin-1's upper half is in the code page; the dotless i of code page 850 is not.
    for (char32_t c = 0xA0; c <= 0xFF; ++c)
        EXPECT_NE(a_cp858(std::u32string(1, c)), "?");
    EXPECT_EQ(a_cp858(U"\u0131"), "?");
}

TEST(Escpos, SustituyeLosSignosTipograficosYElRestoPorInterrogacion) {
    BufferImpresion b;
    escribir_linea(b,
                   "\u2013\u2014\u2018\u2019\u201C\u201D\u2022\u2026|\u0131\u0142\U0001F600\u03B1");
    EXPECT_EQ(b, "--''\"\"*...|????\n");
}

TEST(Escpos, LosControlesNoSeImprimenNiCuentan) {
    BufferImpresion b;
    escribir_linea(b, "\t\r\n\x7F\u0085\u009F");
    EXPECT_EQ(b, "\n");
    EXPECT_EQ(recortar_texto("a\tb\nc\u0085d", 3), "abc");
    EXPECT_EQ(recortar_texto("ñandú", 0), "");
    EXPECT_EQ(recortar_texto("ñandú", 4), "ñand");
    EXPECT_EQ(recortar_texto("ñ", 9), "ñ");
    // Bytes that are not UTF-8 print as one "?" per faulty sequence.
    BufferImpresion c;
    escribir_linea(c, "a\xFF"
                      "b");
    EXPECT_EQ(c, "a?b\n");
}

TEST(Escpos, UnTextoDeImpresionTieneComoMucho300Imprimibles) {
    std::string texto;
    for (int i = 0; i < 300; ++i)
        texto += i % 50 == 0 ? "\t\na" : "a";
    EXPECT_TRUE(validar_texto_impresion(texto));
    const auto error = validar_texto_impresion(texto + "é");
    ASSERT_FALSE(error);
    EXPECT_EQ(error.error(), "El texto de impresión supera los 300 caracteres");

    // Beyond the 300th printable character nothing is printed or kept.
    EXPECT_EQ(caracteres_imprimibles(std::string(310, 'x')).size(), 300u);
    EXPECT_EQ(recortar_texto(std::string(310, 'x'), 400), std::string(300, 'x'));
    BufferImpresion b;
    escribir_linea(b, std::string(305, 'x'));
    EXPECT_EQ(b, std::string(300, 'x') + "\n");
}

TEST(Escpos, SintaxisDeImportes) {
    const std::string veinticinco(25, '9');
    const struct {
        std::string texto;
        bool vale;
    } casos[] = {
        {"0", true},
        {"12", true},
        {"-3", true},
        {"7,5", true},
        {"1234.567890", true},
        {"-0,01", true},
        {veinticinco + ",123456", true},
        {"-" + veinticinco + ",123456", false},
        {"", false},
        {"-", false},
        {",5", false},
        {"12,", false},
        {"1.234,56", false},
        {"1,2345678", false},
        {"12 ", false},
        {" 12", false},
        {"+4", false},
        {"--1", false},
        {"1-", false},
        {"\u0663", false},
        {"1e3", false},
        {"12€", false},
        {"3,00\n", false},
    };
    for (const auto& c : casos) {
        const auto r = validar_importe(c.texto);
        EXPECT_EQ(r.has_value(), c.vale) << c.texto;
        if (!r) {
            EXPECT_EQ(r.error(), "Importe de impresión no válido");
        }
    }
}

TEST(Escpos, LaFilaDeImporteLlenaElAnchoConLaEtiquetaYElImporte) {
    const std::string euro = "\xD5";
    const struct {
        std::string etiqueta;
        std::string importe;
        std::size_t ancho;
        std::string linea; // without the LF
    } casos[] = {
        {"Fondo", "150,00", 42, "Fondo" + std::string(29, ' ') + "150,00 " + euro},
        {"2 ×", "3,00", 42, "2 \x9E" + std::string(33, ' ') + "3,00 " + euro},
        // A label too long for the room left touches the amount.
        {std::string(40, 'L'), "9,99", 42, std::string(36, 'L') + "9,99 " + euro},
        // Only digits, signs and separators of the amount are kept, at most 24 of them.
        {"X", "1 000 €", 10, "X" + std::string(3, ' ') + "1000 " + euro},
        {"X", "abc", 8, "X" + std::string(5, ' ') + " " + euro},
        {"X", std::string(18, '1'), 42,
         "X" + std::string(21, ' ') + std::string(18, '1') + " " + euro},
        {"X", std::string(19, '1'), 42, "X" + std::string(21, ' ') + std::string(19, '1') + " "},
        {"X", std::string(30, '1'), 42, "X" + std::string(21, ' ') + std::string(20, '1')},
        // The right part never passes the width, and then there is no room for a label.
        {"Total", "123456", 5, "12345"},
        {"Total", "1", 0, ""},
        // An ellipsis takes the three columns of its three dots; one that does not fit whole
        // is left out, and what follows it too.
        {"Uno…", "1", 10, "Uno... 1 " + euro},
        {"……", "1", 7, "... 1 " + euro},
        {"a…b", "1", 6, "a  1 " + euro},
    };
    for (const auto& c : casos) {
        BufferImpresion b;
        escribir_fila_importe(b, c.etiqueta, c.importe, c.ancho);
        EXPECT_EQ(b, c.linea + "\n") << c.etiqueta << " / " << c.importe;
    }
}

TEST(Escpos, CadaCaracterOcupaLasColumnasDeLoQueImprime) {
    for (char32_t c = 0x20; c <= 0x10FFFF; ++c) {
        if (!es_imprimible(c) || (c >= 0xD800 && c <= 0xDFFF)) continue;
        ASSERT_EQ(columnas_impresas(c), a_cp858(std::u32string(1, c)).size())
            << std::hex << static_cast<std::uint32_t>(c);
    }
}

TEST(Escpos, LasFilasYLosTextosConPuntosSuspensivosCabenEnCadaAncho) {
    std::string muchos;
    for (int i = 0; i < 120; ++i)
        muchos += i % 3 == 0 ? "…" : "a";
    const std::vector<std::string> textos = {
        "…", "Café… con leche…", "………………", "a…", "x\t…\n…ñ", muchos, std::string(320, 'x') + "…"};
    const std::vector<std::string> importes = {"1", "12,50", std::string(30, '9'), "abc"};
    for (std::size_t ancho = 0; ancho <= 64; ++ancho) {
        for (const auto& t : textos) {
            SCOPED_TRACE(t + " a " + std::to_string(ancho) + " columnas");
            // A cut text: a piece of the whole printed text from its start, within the width,
            // and short of it only by less than the one character that did not fit.
            const std::string entero = a_cp858(caracteres_imprimibles(t));
            BufferImpresion b;
            escribir_linea(b, t, ancho);
            ASSERT_TRUE(b.ends_with('\n'));
            const std::string linea = b.substr(0, b.size() - 1);
            EXPECT_LE(linea.size(), ancho);
            EXPECT_TRUE(entero.starts_with(linea));
            if (linea.size() < entero.size()) {
                EXPECT_GT(linea.size() + 3, ancho);
            }
            EXPECT_EQ(a_cp858(caracteres_imprimibles(recortar_texto(t, ancho))), linea);
            // A row fills the width exactly, whatever its label holds.
            for (const auto& importe : importes) {
                BufferImpresion fila;
                escribir_fila_importe(fila, t, importe, ancho);
                EXPECT_EQ(fila.size(), ancho + 1) << importe;
                EXPECT_TRUE(fila.ends_with('\n'));
            }
        }
    }
}

TEST(Escpos, ElSeparadorOcupaElAncho) {
    BufferImpresion b;
    escribir_separador(b, 48);
    EXPECT_EQ(b, std::string(48, '-') + "\n");
    BufferImpresion vacio;
    escribir_separador(vacio, 0);
    EXPECT_EQ(vacio, "\n");
}

} // namespace
} // namespace quenlora

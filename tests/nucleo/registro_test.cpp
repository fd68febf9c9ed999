/*
 * Checks the log writer. Its pure helpers are covered first: a UTC timestamp cut to whole seconds,
 * cleaning of the origin tag and message text, and the trimming rule for an oversized file. The
 * RegistroEnCarpeta fixture then points the writer at a temporary folder and a fixed test clock,
 * so whole appended lines can be compared byte for byte.
 */
#include "nucleo/registro.hpp"

#include <fstream>

#include <gtest/gtest.h>

#include "apoyo/carpeta_temporal.hpp"
#include "base/archivo.hpp"

namespace quenlora::registro {
namespace {

using namespace std::chrono;

// Builds a whole-second system time from civil fields through sys_days; impossible dates are not
// checked here.
sys_seconds en(int y, unsigned m, unsigned d, int h, int mi, int s) {
    return sys_days{year{y} / month{m} / day{d}} + hours{h} + minutes{mi} + seconds{s};
}

TEST(Registro, SelloDeTiempoEnUtc) {
    EXPECT_EQ(sello_de_tiempo(en(2026, 3, 5, 7, 8, 9)), "2026-03-05T07:08:09Z");
    // Fractions are dropped, never rounded: 999 ms still prints second 09.
    EXPECT_EQ(sello_de_tiempo(en(2026, 3, 5, 7, 8, 9) + milliseconds(999)), "2026-03-05T07:08:09Z");
    // A time before the epoch is clamped to the epoch.
    EXPECT_EQ(sello_de_tiempo(en(1969, 12, 31, 23, 59, 59)), "1970-01-01T00:00:00Z");
    EXPECT_EQ(sello_de_tiempo(en(2000, 2, 29, 23, 59, 59)), "2000-02-29T23:59:59Z");
}

// ASCII letters, digits, '-' and '_' stay; everything else goes, non-ASCII letters included
// ("ñandú" becomes "and"). The result is cut to 24 characters, and "app" replaces a result that
// ends up empty.
TEST(Registro, ElOrigenConservaSoloLetrasCifrasYGuiones) {
    const struct {
        std::string entrada, limpio;
    } casos[] = {
        {"actualizacion", "actualizacion"},
        {"up date!", "update"},
        {"ñandú", "and"},
        {std::string(30, 'a'), std::string(24, 'a')},
        {"", "app"},
        {"!?.,", "app"},
        {"a_b-C9", "a_b-C9"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(limpiar_origen(c.entrada), c.limpio) << c.entrada;
}

// Tabs, line breaks, NEL and no-break space each become one space. Runs collapse and the ends are
// trimmed. C0 and C1 controls vanish, and the cap is 600 characters.
TEST(Registro, ElTextoSinControlesNiBlancosRepetidosYHasta600Caracteres) {
    const struct {
        std::string entrada, limpio;
    } casos[] = {
        {"uno\tdos\nTres", "uno dos Tres"},
        {"a\u0085b\u00A0c", "a b c"},
        {"  a  \r\n  b  ", "a b"},
        {"\x01\x7f\u009f", ""},
        {"", ""},
        {std::string(700, 'x'), std::string(600, 'x')},
    };
    for (const auto& c : casos)
        EXPECT_EQ(limpiar_texto(c.entrada), c.limpio) << c.entrada;
    // Cut by characters, not bytes: 700 two-byte characters keep 600 of them (1200 bytes).
    std::string enes;
    for (int i = 0; i < 700; ++i)
        enes += "ñ";
    EXPECT_EQ(limpiar_texto(enes).size(), 1200u);
}

TEST(Registro, ElCorteGuardaLoQueSigueAlPrimerSaltoDeLosUltimos102400Bytes) {
    // 204800 bytes is left alone (no value) and 204801 is cut. With no line feed in the last
    // 102400 bytes, nothing is kept.
    EXPECT_FALSE(parte_tras_corte(std::string(204800, 'a')));
    EXPECT_EQ(parte_tras_corte(std::string(204801, 'a')), "");

    // A line feed exactly at size - 102400: everything after it stays.
    std::string archivo(300000, 'a');
    archivo[300000 - 102400] = '\n';
    // 300000 - 102400 = 197600 is the line feed's index, and the 102399 bytes after it are kept.
    EXPECT_EQ(parte_tras_corte(archivo)->size(), 102399u);

    // The line feed as the very last byte leaves nothing.
    std::string al_final(300000, 'a');
    al_final.back() = '\n';
    EXPECT_EQ(parte_tras_corte(al_final), "");

    // A start in the middle of a multi-byte character moves past it first.
    std::string varios = std::string(150000, 'a') + "\n";
    while (varios.size() < 300000)
        varios += "ñ";
    varios += "\nfin\n";
    // Each "ñ" is two bytes, so prepending one byte shifts the parity. That makes the start land
    // on a continuation byte, which is skipped before the search for "\n" finds the one before
    // "fin".
    if ((static_cast<unsigned char>(varios[varios.size() - 102400]) & 0xC0) != 0x80) {
        varios.insert(0, "a");
    }
    const auto inicio = varios.size() - 102400;
    ASSERT_EQ(static_cast<unsigned char>(varios[inicio]) & 0xC0, 0x80);
    EXPECT_EQ(parte_tras_corte(varios), "fin\n");

    // Not valid UTF-8: still cut, so the file cannot grow without bound.
    std::string binario(250000, '\xFF');
    binario[200000] = '\n';
    // The start is 250000 - 102400 = 147600, and the first line feed is at 200000, leaving 249999
    // - 200000 = 49999 bytes.
    EXPECT_EQ(parte_tras_corte(binario)->size(), 49999u);
}

class RegistroEnCarpeta : public ::testing::Test {
  protected:
    prueba::CarpetaTemporal tmp;
    Carpetas carpetas = tmp.carpetas();
    RelojDePrueba reloj{en(2026, 3, 5, 7, 8, 9)};
    std::filesystem::path ruta() const { return *carpetas.registros / "quenlora.log"; }
    // A failed read yields a marker text, so a missing file shows up as a mismatch.
    std::string contenido() const { return archivo::leer(ruta()).value_or("<sin archivo>"); }
};

TEST_F(RegistroEnCarpeta, AnadeUnaLineaPorLlamada) {
    // The tab and double space collapse and the trailing newline goes. After 61 s the stamp is
    // 07:09:10, an empty origin becomes "app", and whitespace-only text leaves an empty message
    // after the tag.
    ASSERT_TRUE(anotar_registro(carpetas, reloj, "actualizacion", "falló\tla  descarga\n"));
    reloj.avanzar(seconds(61));
    ASSERT_TRUE(anotar_registro(carpetas, reloj, "", " \n "));
    EXPECT_EQ(ruta(), tmp.ruta() / ".local/share/com.quenlora.website/logs/quenlora.log");
    EXPECT_EQ(contenido(), "2026-03-05T07:08:09Z [actualizacion] falló la descarga\n"
                           "2026-03-05T07:09:10Z [app] \n");
}

TEST_F(RegistroEnCarpeta, UnArchivoGrandeSeCortaAntesDeAnadir) {
    std::filesystem::create_directories(ruta().parent_path());
    // 300000 bytes with no line feed is cut to nothing, so only the new line remains.
    std::ofstream(ruta(), std::ios::binary) << std::string(300000, 'a');
    ASSERT_TRUE(anotar_registro(carpetas, reloj, "o", "t"));
    EXPECT_EQ(contenido(), "2026-03-05T07:08:09Z [o] t\n");

    std::string justo(204799, 'b');
    justo += '\n';
    std::ofstream(ruta(), std::ios::binary) << justo;
    ASSERT_TRUE(anotar_registro(carpetas, reloj, "o", "t"));
    // Exactly 204800 bytes is not over the limit, so it is kept, and the 27-byte line (20-byte
    // stamp, space, "[o]", space, "t", "\n") is appended.
    EXPECT_EQ(contenido().size(), 204800u + 27u);
}

TEST_F(RegistroEnCarpeta, SinCarpetaPosibleDevuelveInterno) {
    // A regular file where the folder chain must go makes folder creation fail, which is reported
    // as internal. An unresolved folder passes its own message through as interno.
    std::ofstream(tmp.ruta() / "fichero") << "x";
    Carpetas rotas = carpetas;
    rotas.registros = tmp.ruta() / "fichero" / "logs";
    const auto r = anotar_registro(rotas, reloj, "o", "t");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().tipo, TipoError::interno);
    rotas.registros = std::unexpected("sin carpeta");
    EXPECT_EQ(anotar_registro(rotas, reloj, "o", "t").error(), ErrorApp::interno("sin carpeta"));
}

} // namespace
} // namespace quenlora::registro

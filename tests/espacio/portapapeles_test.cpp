/*
 * Checks the clipboard commands "portapapeles_escribir" and "portapapeles_leer" by invoking them
 * on the in-memory application. Each test builds its own prueba::ConEspacio and stages what the
 * platform clipboard does through the in-memory clipboard's hooks: text put there by another
 * program, text arriving mid-read, and forced read or write failures. The tests then compare the
 * command results, the stored text, the read count and the owners recorded for each write.
 */
#include "espacio/portapapeles.hpp"

#include <string>

#include <gtest/gtest.h>

#include "apoyo_espacio.hpp"

namespace quenlora {
namespace {

using prueba::error_interno;
using prueba::invocar;

TEST(Portapapeles, LoEscritoSeLeeYUnaLecturaSinCambiosNoTocaElPortapapeles) {
    prueba::ConEspacio c;
    auto& portapapeles = c.app.portapapeles_en_memoria();
    // 2000 'x' is the longest text admitted; 2001 is refused further down.
    const std::string largo(2000, 'x');
    // 2000 emoji take 8000 UTF-8 bytes and 4000 UTF-16 units, yet the text is accepted, so the
    // 2000 limit counts neither bytes nor UTF-16 units.
    const std::string dos_unidades = [] {
        std::string t;
        for (int i = 0; i < 2000; ++i)
            t += "\U0001F600";
        return t;
    }();
    // The empty string is included: writing it succeeds and reading it back gives "".
    for (const std::string& texto :
         {std::string("ñandú 1+2"), std::string(), largo, dos_unidades}) {
        EXPECT_EQ(invocar(c.app, "portapapeles_escribir", {{"texto", texto}}),
                  Resultado(Json(nullptr)));
        EXPECT_EQ(portapapeles.texto(), texto);
        EXPECT_EQ(invocar(c.app, "portapapeles_leer"), Resultado(Json(texto)));
    }
    // The last write is recorded as owned by the main window.
    EXPECT_EQ(portapapeles.duenos().back(), "main");
    // A read with no change since the last write leaves the read count where it was, so the answer
    // does not come from another platform read.
    const int lecturas = portapapeles.lecturas();
    EXPECT_EQ(invocar(c.app, "portapapeles_leer"), Resultado(Json(dos_unidades)));
    EXPECT_EQ(portapapeles.lecturas(), lecturas);
}

TEST(Portapapeles, LoCopiadoMientrasEsperaUnaLecturaSeLeeEnLaSiguiente) {
    prueba::ConEspacio c;
    auto& portapapeles = c.app.portapapeles_en_memoria();
    portapapeles.poner("antes");
    // The staged text lands while the first read is in progress; that read still answers "antes",
    // and the change is picked up by the following read rather than lost.
    portapapeles.poner_durante_la_lectura("después");
    EXPECT_EQ(invocar(c.app, "portapapeles_leer"), Resultado(Json("antes")));
    EXPECT_EQ(invocar(c.app, "portapapeles_leer"), Resultado(Json("después")));
}

TEST(Portapapeles, LoQueOtroProgramaDejaSeAdmiteSoloSiEsTextoValidoYCorto) {
    prueba::ConEspacio c;
    // Each row pairs foreign clipboard content with what the read returns: the text is cut at an
    // embedded NUL, and anything over 2000 characters or with an invalid UTF-8 byte reads as "".
    const struct {
        std::string puesto, leido;
    } casos[] = {
        {"hola", "hola"},
        {std::string("antes\0después", 14), "antes"},
        {std::string(2001, 'x'), ""},
        {std::string(2000, 'x'), std::string(2000, 'x')},
        {"a\xff", ""},
    };
    for (const auto& caso : casos) {
        c.app.portapapeles_en_memoria().poner(caso.puesto);
        EXPECT_EQ(invocar(c.app, "portapapeles_leer"), Resultado(Json(caso.leido)));
    }
}

TEST(Portapapeles, UnTextoNoValidoOSinVentanaPrincipalNoLlegaAlPortapapeles) {
    prueba::ConEspacio c;
    // A 2001-character text and one with an embedded NUL are both refused the same way, and the
    // clipboard stays empty.
    for (const std::string& texto : {std::string(2001, 'x'), std::string("a\0b", 3)})
        EXPECT_EQ(invocar(c.app, "portapapeles_escribir", {{"texto", texto}}),
                  error_interno("texto no válido"));
    EXPECT_EQ(c.app.portapapeles_en_memoria().texto(), "");
    EXPECT_TRUE(c.app.ventana("main")->destruir());
    // The calculator's page may still write; without the main window nothing owns the text.
    c.app.anadir_ventana("calculadora");
    EXPECT_EQ(invocar(c.app, "portapapeles_escribir", {{"texto", "1"}}, "calculadora"),
              error_interno("no hay ventana principal"));
    // No owner was recorded, so the refused write never reached the clipboard.
    EXPECT_TRUE(c.app.portapapeles_en_memoria().duenos().empty());
}

TEST(Portapapeles, OcupadoTrasCincoIntentosYNoDisponibleSinReintentar) {
    prueba::ConEspacio c;
    auto& portapapeles = c.app.portapapeles_en_memoria();
    portapapeles.fallar_lectura(FalloPortapapeles::ocupado);
    EXPECT_EQ(invocar(c.app, "portapapeles_leer"), error_interno("portapapeles ocupado"));
    // A busy clipboard is tried five times before the error is reported.
    EXPECT_EQ(portapapeles.lecturas(), 5);
    portapapeles.fallar_lectura(FalloPortapapeles::no_disponible);
    EXPECT_EQ(invocar(c.app, "portapapeles_leer"), error_interno("portapapeles no disponible"));
    // The count moves from 5 to 6: an unavailable clipboard is read once and not retried.
    EXPECT_EQ(portapapeles.lecturas(), 6);
    // A failed read leaves nothing cached: the next one reads again.
    portapapeles.fallar_lectura(std::nullopt);
    EXPECT_EQ(invocar(c.app, "portapapeles_leer"), Resultado(Json("")));
    portapapeles.fallar_escritura(FalloPortapapeles::ocupado);
    EXPECT_EQ(invocar(c.app, "portapapeles_escribir", {{"texto", "1"}}),
              error_interno("portapapeles ocupado"));
    portapapeles.fallar_escritura(FalloPortapapeles::no_se_pudo_copiar);
    EXPECT_EQ(invocar(c.app, "portapapeles_escribir", {{"texto", "1"}}),
              error_interno("no se pudo copiar"));
}

} // namespace
} // namespace quenlora

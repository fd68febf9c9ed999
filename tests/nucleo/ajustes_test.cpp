/*
 * Checks how the app's settings are read, bounded, written and saved in a settings file inside a
 * temporary folder. Reading falls back to the defaults as a whole when the file is missing or any
 * part of it fails to parse or to match a field's type. ajustes_desde_json accepts an object by
 * key or a list by position. normalizar_ajustes bounds each field, and texto_archivo_ajustes
 * renders the indented file text. ajustes_guardar normalizes, writes, and answers with what the
 * file then holds, so a save and the next read must agree.
 */
#include "nucleo/ajustes.hpp"

#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "apoyo/carpeta_temporal.hpp"
#include "base/archivo.hpp"
#include "contexto/configuracion.hpp"

namespace quenlora {
namespace {

// Compact JSON of Ajustes{}, in the key order the file is written in. Both a read with no file and
// a save of an empty object must produce exactly this text.
constexpr const char* defaults_compactos =
    R"({"tema":"sistema","zoomUi":1.0,"zoomProductos":null,"recientes":[],"portapapeles":[],"cerrarEnBandeja":true})";

// Gives each test its own temporary folder. carpetas is initialized from tmp, so tmp must stay
// declared first, because members are initialized in declaration order.
class AjustesEnCarpeta : public ::testing::Test {
  protected:
    prueba::CarpetaTemporal tmp;
    Carpetas carpetas = tmp.carpetas();
    std::filesystem::path ruta() const { return *ruta_ajustes(carpetas); }
    void escribir(const std::string& texto) {
        // Parent folders are created first because the configuration folder does not exist yet in
        // a fresh temporary folder. Binary mode keeps the bytes exactly as given, including the
        // embedded null of one damaged case.
        std::filesystem::create_directories(ruta().parent_path());
        std::ofstream(ruta(), std::ios::binary) << texto;
    }
    // A missing or unreadable file becomes a marker text, so a comparison fails visibly instead of
    // throwing.
    std::string leer_archivo() const { return archivo::leer(ruta()).value_or("<sin archivo>"); }
};

// Calls value() on both the parse and the conversion, so a malformed test input throws at once
// instead of silently giving defaults.
Ajustes desde(const char* texto) {
    return ajustes_desde_json(json::leer(texto).value()).value();
}

// With no file, the defaults are answered, and the settings path is built under the temporary
// home.
TEST_F(AjustesEnCarpeta, SinArchivoSeLeenLosValoresPorDefecto) {
    EXPECT_EQ(json::compacto(ajustes_leer(carpetas)), defaults_compactos);
    EXPECT_EQ(ruta(), tmp.ruta() / ".config/com.quenlora.website/ajustes.json");
}

// A partial object only overrides its own keys, so cerrarEnBandeja stays true and zoomUi stays
// 1.0.
TEST_F(AjustesEnCarpeta, UnArchivoConSoloElTemaDejaLoDemasPorDefecto) {
    escribir(R"({"tema": "oscuro"})");
    const auto a = leer_ajustes(carpetas);
    EXPECT_EQ(a.tema, "oscuro");
    EXPECT_TRUE(a.cerrarEnBandeja);
    EXPECT_EQ(a.zoomUi, 1.0);
}

// Each case is rejected whole, not merged: the otherwise valid tema oscuro never survives. The
// cases cover an empty file, extra bytes before or after the object, a duplicated key, a wrong
// type, null in a non-nullable field, a list with seven positions for six fields, an incomplete
// clipboard element, an invalid byte in a string, a non-object root, an unclosed object and an
// embedded null.
TEST_F(AjustesEnCarpeta, TodoArchivoDanadoSeLeeComoLosValoresPorDefecto) {
    using namespace std::string_literals;
    const std::string casos[] = {
        "",
        "\xEF\xBB\xBF{\"tema\":\"oscuro\"}",
        "{\"tema\":\"oscuro\"} {}",
        "{\"tema\":\"oscuro\"}x",
        "{\"tema\":\"oscuro\",\"tema\":\"claro\"}",
        "{\"tema\":\"oscuro\",\"zoomUi\":\"1\"}",
        "{\"tema\":null}",
        "{\"tema\":\"oscuro\",\"recientes\":null}",
        "{\"tema\":\"oscuro\",\"recientes\":[1]}",
        "{\"tema\":\"oscuro\",\"cerrarEnBandeja\":null}",
        "[\"oscuro\",1,null,[],[],true,7]",
        "{\"tema\":\"oscuro\",\"portapapeles\":[{\"id\":1}]}",
        "{\"tema\":\"osc\xFFuro\"}",
        "\"oscuro\"",
        "{\"tema\":\"oscuro\"",
        "{\"tema\":\"oscuro\"}\0x"s,
    };
    // The same file is overwritten each round, and the failure message prints the text of any case
    // that was accepted.
    for (const auto& texto : casos) {
        escribir(texto);
        EXPECT_EQ(leer_ajustes(carpetas), Ajustes{}) << texto;
    }
}

// A list fills fields by position in the file's key order, and missing trailing positions keep
// their defaults. An object ignores unknown keys such as otro. A clipboard element may be a list
// or an object that ignores extra keys like z, with a missing etiqueta becoming null and a missing
// fijado becoming false.
TEST(Ajustes, SeLeenDeObjetoODeListaPorPosicion) {
    const auto lista = desde(R"(["claro", 1.2])");
    EXPECT_EQ(lista.tema, "claro");
    EXPECT_EQ(lista.zoomUi, 1.2);
    EXPECT_TRUE(lista.cerrarEnBandeja);

    const auto objeto = desde(
        R"({"otro":{"x":[1]},"zoomProductos":2,"portapapeles":[["a","b"],{"id":"c","texto":"d","fijado":true,"z":0}],"cerrarEnBandeja":false})");
    EXPECT_EQ(objeto.zoomProductos, 2.0);
    ASSERT_EQ(objeto.portapapeles.size(), 2u);
    EXPECT_EQ(objeto.portapapeles[0], (ElementoPortapapeles{"a", "b", std::nullopt, false}));
    EXPECT_EQ(objeto.portapapeles[1], (ElementoPortapapeles{"c", "d", std::nullopt, true}));
    EXPECT_FALSE(objeto.cerrarEnBandeja);

    // Conversion fails, rather than defaulting, on a string zoom, on a clipboard list with five
    // positions, and on a root that is neither object nor list.
    EXPECT_FALSE(ajustes_desde_json(json::leer(R"({"zoomUi":"1"})").value()));
    EXPECT_FALSE(ajustes_desde_json(json::leer(R"([["a","b","c",false,1]])").value()));
    EXPECT_FALSE(ajustes_desde_json(json::leer("3").value()));
}

// Each case shows one bound. zoomUi is clamped to 0.7..1.5, and zoomProductos to 0.5..2.0 while
// null stays null. tema must match exactly, since a capital letter or a leading space sends it
// back to sistema.
TEST(Ajustes, LaNormalizacionAcotaCadaCampo) {
    const struct {
        const char* entrada;
        const char* tema;
        double zoom_ui;
        std::optional<double> zoom_productos;
    } casos[] = {
        {R"({"zoomUi":3})", "sistema", 1.5, std::nullopt},
        {R"({"zoomUi":0.2})", "sistema", 0.7, std::nullopt},
        {R"({"zoomProductos":0.1})", "sistema", 1.0, 0.5},
        {R"({"zoomProductos":5})", "sistema", 1.0, 2.0},
        {R"({"tema":"Oscuro"})", "sistema", 1.0, std::nullopt},
        {R"({"tema":" claro"})", "sistema", 1.0, std::nullopt},
        {R"({"tema":"claro"})", "claro", 1.0, std::nullopt},
    };
    for (const auto& c : casos) {
        const auto a = normalizar_ajustes(desde(c.entrada));
        EXPECT_EQ(a.tema, c.tema) << c.entrada;
        EXPECT_EQ(a.zoomUi, c.zoom_ui) << c.entrada;
        EXPECT_EQ(a.zoomProductos, c.zoom_productos) << c.entrada;
    }
    // Non-finite numbers are not clamped to a bound but reset to 1.0, so a NaN zoomProductos
    // becomes 1.0, not null.
    Ajustes infinitos;
    infinitos.zoomUi = std::numeric_limits<double>::infinity();
    infinitos.zoomProductos = std::numeric_limits<double>::quiet_NaN();
    const auto a = normalizar_ajustes(infinitos);
    EXPECT_EQ(a.zoomUi, 1.0);
    EXPECT_EQ(a.zoomProductos, 1.0);
}

// Keeps the first occurrence of each valid key in order and drops uppercase, empty and spaced
// ones. It stops at six: crm, tareas and x1 to x4 remain, and x5 would be the seventh.
TEST(Ajustes, RecientesGuardaSeisClavesValidasSinRepetir) {
    Ajustes a;
    a.recientes = {"crm", "crm", "CRM", "tareas", "", "a b", "x1", "x2", "x3", "x4", "x5"};
    EXPECT_EQ(normalizar_ajustes(a).recientes,
              (std::vector<std::string>{"crm", "tareas", "x1", "x2", "x3", "x4"}));
    // Keys longer than 40 characters or containing a non-ASCII letter are dropped, not cut, so
    // only the 40-character key remains.
    a.recientes = {std::string(41, 'a'), std::string(40, 'b'), "ñu"};
    EXPECT_EQ(normalizar_ajustes(a).recientes, (std::vector<std::string>{std::string(40, 'b')}));
}

// Fields are trimmed before they are checked. Fourteen generated elements follow the five above,
// and two of those five survive, so n0 to n9 fill the list up to twelve and n9 is last.
TEST(Ajustes, PortapapelesLimpiaYGuardaDoceElementos) {
    Ajustes a;
    a.portapapeles = {
        {" a ", "  ", std::nullopt, false},     // only blanks: dropped
        {" b ", " texto\n", "  \u00A0 ", true}, // blank label becomes null
        {"b", "otro", std::nullopt, false},     // same id after trimming: dropped
        {"", "sin id", std::nullopt, false},    // empty id: dropped
        {std::string(70, 'i'), std::string(2100, 't'), std::string(90, 'e'), false},
    };
    for (int i = 0; i < 14; ++i)
        a.portapapeles.push_back({"n" + std::to_string(i), "x", "y", false});
    const auto n = normalizar_ajustes(a);
    ASSERT_EQ(n.portapapeles.size(), 12u);
    EXPECT_EQ(n.portapapeles[0], (ElementoPortapapeles{"b", "texto", std::nullopt, true}));
    EXPECT_EQ(n.portapapeles[1].id, std::string(64, 'i'));
    EXPECT_EQ(n.portapapeles[1].texto, std::string(2000, 't'));
    EXPECT_EQ(n.portapapeles[1].etiqueta, std::string(80, 'e'));
    EXPECT_EQ(n.portapapeles[11].id, "n9");
}

// The file uses two-space indentation, fixed key order and escaped strings. Whole numbers keep a
// decimal point, as in 1.0, and empty lists stay on one line.
TEST(Ajustes, ElArchivoSeEscribeConSangriaYLasClavesEnOrden) {
    Ajustes a;
    a.tema = "oscuro";
    a.zoomUi = 0.7;
    a.zoomProductos = 1.0;
    a.recientes = {"crm"};
    a.portapapeles = {{"1", "hola \"tú\"", std::nullopt, true}};
    a.cerrarEnBandeja = false;
    EXPECT_EQ(texto_archivo_ajustes(a), R"({
  "tema": "oscuro",
  "zoomUi": 0.7,
  "zoomProductos": 1.0,
  "recientes": [
    "crm"
  ],
  "portapapeles": [
    {
      "id": "1",
      "texto": "hola \"tú\"",
      "etiqueta": null,
      "fijado": true
    }
  ],
  "cerrarEnBandeja": false
})");
    EXPECT_EQ(texto_archivo_ajustes(Ajustes{}), R"({
  "tema": "sistema",
  "zoomUi": 1.0,
  "zoomProductos": null,
  "recientes": [],
  "portapapeles": [],
  "cerrarEnBandeja": true
})");
}

// The answer is the normalized settings, not the ones sent: zoomUi 3 comes back as 1.5, and tema
// Claro comes back as sistema. The answer, the file and a fresh read must all be equal in compact
// form.
TEST_F(AjustesEnCarpeta, GuardarNormalizaEscribeYContestaLoQueQuedaEnElArchivo) {
    Ajustes a;
    a.zoomUi = 3;
    a.tema = "Claro";
    const auto respuesta = ajustes_guardar(carpetas, a);
    ASSERT_TRUE(respuesta);
    EXPECT_EQ(
        json::compacto(*respuesta),
        R"({"tema":"sistema","zoomUi":1.5,"zoomProductos":null,"recientes":[],"portapapeles":[],"cerrarEnBandeja":true})");
    EXPECT_EQ(json::compacto(json::leer(leer_archivo()).value()), json::compacto(*respuesta));
    EXPECT_EQ(json::compacto(ajustes_leer(carpetas)), json::compacto(*respuesta));

    // Saving an empty object overwrites the earlier file with the defaults.
    EXPECT_EQ(json::compacto(ajustes_guardar(carpetas, desde("{}")).value()), defaults_compactos);
}

// A save is answered with the settings the next start must read: reading what was saved
// gives the same settings again, whatever the page sent.
TEST_F(AjustesEnCarpeta, LeerLoGuardadoDaLosMismosAjustes) {
    // Saves, reads back, and checks that the read equals the answer. It then saves the read
    // settings again and expects an identical second read, which catches any normalization that
    // changes its own output.
    auto comprobar = [&](const Ajustes& enviados, const std::string& caso) {
        const auto respuesta = ajustes_guardar(carpetas, enviados);
        ASSERT_TRUE(respuesta) << caso;
        const Ajustes leidos = leer_ajustes(carpetas);
        // Compared whole, printed short: the generated texts are long.
        EXPECT_TRUE(ajustes_a_json(leidos) == *respuesta)
            << caso << ": " << leidos.portapapeles.size() << " elements read, "
            << respuesta->at("portapapeles").size() << " answered";
        ASSERT_TRUE(ajustes_guardar(carpetas, leidos)) << caso;
        EXPECT_TRUE(leer_ajustes(carpetas) == leidos) << caso;
    };

    // With 63-character ids, the 64-character cut lands right after a blank, between blanks, or
    // inside a multi-byte character.
    const std::string i63(63, 'i');
    const struct {
        const char* nombre;
        std::vector<ElementoPortapapeles> elementos;
    } casos[] = {
        // Cut at 64 characters, the first id ends in a blank; trimmed again it is the second.
        {"id cortado en un blanco", {{i63 + " z", "a", {}, false}, {i63, "b", {}, false}}},
        {"id con blancos Unicode al corte",
         {{"\u3000" + i63 + "\u00A0\u2003z", "a", {}, false}, {i63, "b", {}, false}}},
        {"texto cortado en un blanco", {{"t", std::string(1999, 'x') + "\t y", {}, false}}},
        {"etiqueta cortada en un blanco",
         {{"e", "a", std::string(79, 'e') + "\u00A0e", false}, {"f", "b", "  \u2028 ", true}}},
        {"corte entre caracteres de varios bytes",
         {{" " + std::string(40, 'n') + "ññññññññññññññññññññññ\u3000ñ", "ñ", "ñ", true}}},
        {"repetidos tras recortar y de más",
         [&] {
             std::vector<ElementoPortapapeles> v;
             // For each even k, k and k+1 give the same id once trimmed, so fifteen elements hold
             // only eight distinct ids.
             for (int k = 0; k < 15; ++k)
                 v.push_back(
                     {(k % 2 == 0 ? " " : "") + std::to_string(k / 2) + " ", "x", {}, false});
             return v;
         }()},
    };
    for (const auto& c : casos) {
        Ajustes a;
        a.portapapeles = c.elementos;
        comprobar(a, c.nombre);
    }

    Ajustes bordes;
    bordes.tema = "oscuro";
    // A sum that is not exactly 0.7 in floating point, and a negative zero below the 0.5 bound.
    // Once normalized, both must come back unchanged from the file.
    bordes.zoomUi = 0.1 + 0.2 + 0.4;
    bordes.zoomProductos = -0.0;
    // The leading space makes " crm" invalid, and the 40-character key sits exactly on the length
    // limit.
    bordes.recientes = {"crm", " crm", "crm", "a-b_c", std::string(40, 'z'), "x", "y", "w"};
    comprobar(bordes, "números y recientes en los bordes");

    // Texts made of pieces that trimming and cutting treat apart, around each limit.
    const std::string piezas[] = {"a", " ", "\u00A0", "ñ", "\u3000", "\t", "€", "\n"};
    // A fixed seed makes the generated texts identical on every run.
    std::mt19937 azar(12);
    auto texto = [&](std::size_t cerca_de) {
        std::string t;
        // The piece count falls within three of the target: cerca_de - 3 plus 0 to 6, so 61 to 67
        // pieces near 64, and 1 to 7 pieces near 4.
        const std::size_t n = cerca_de - 3 + azar() % 7;
        for (std::size_t k = 0; k < n; ++k)
            t += piezas[azar() % std::size(piezas)];
        return t;
    };
    // 25 rounds of 14 elements, more than the twelve kept. Labels appear about half the time, and
    // texts are either near the 2000 limit or very short.
    for (int vuelta = 0; vuelta < 25; ++vuelta) {
        Ajustes a;
        for (int k = 0; k < 14; ++k) {
            std::optional<std::string> etiqueta;
            if (azar() % 2 == 0) etiqueta = texto(80);
            a.portapapeles.push_back(
                {texto(64), texto(azar() % 2 == 0 ? 2000 : 4), etiqueta, azar() % 2 == 0});
        }
        comprobar(a, "vuelta " + std::to_string(vuelta));
    }
}

// The configuration folder is placed under a regular file, so it cannot be created. The save fails
// as interno, and the error's description carries the internal-error prefix.
TEST_F(AjustesEnCarpeta, UnaCarpetaImposibleDevuelveInternoSinEscribirNada) {
    std::ofstream(tmp.ruta() / "fichero") << "x";
    Carpetas rotas = carpetas;
    rotas.configuracion = tmp.ruta() / "fichero" / "sub";
    const auto fallo = ajustes_guardar(rotas, Ajustes{});
    ASSERT_FALSE(fallo);
    EXPECT_EQ(fallo.error().tipo, TipoError::interno);
    EXPECT_NE(describir_error_app(fallo.error()).find("error interno: "), std::string::npos);
}

TEST_F(AjustesEnCarpeta, UnaEscrituraRechazadaNoDejaArchivosAMedias) {
    // Root may write anywhere, so make the target itself unwritable as a file: a folder.
    std::filesystem::create_directories(ruta());
    const auto fallo = ajustes_guardar(carpetas, Ajustes{});
    ASSERT_FALSE(fallo);
    EXPECT_EQ(fallo.error().tipo, TipoError::interno);
    // The folder in the way is left as it is, and it is the only entry in its parent, so no
    // temporary or partial file is left beside it.
    EXPECT_TRUE(std::filesystem::is_directory(ruta()));
    for (const auto& e : std::filesystem::directory_iterator(ruta().parent_path())) {
        EXPECT_EQ(e.path().filename(), "ajustes.json");
    }
}

// The lookup answers nothing for every name, so no configuration folder can be derived. Reading
// still gives the defaults, while saving fails as interno.
TEST(Ajustes, SinCarpetaDeConfiguracionGuardarFallaYLeerDaLosDefectos) {
    const auto sin_home =
        configuracion::carpetas_de_la_app([](std::string_view) { return std::nullopt; });
    EXPECT_EQ(leer_ajustes(sin_home), Ajustes{});
    EXPECT_EQ(ajustes_guardar(sin_home, Ajustes{}).error().tipo, TipoError::interno);
}

} // namespace
} // namespace quenlora

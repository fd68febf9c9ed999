/*
 * Checks the URL parser and the percent and form encoders in `quenlora::url`. Two tests compare
 * every getter, and the form parse and encode, against JSON tables loaded by `leer_datos`;
 * `pares_de` turns a table's list of two-element arrays into `url::Par` values. The rest use
 * inline cases. They cover hosts needing IDNA, empty versus absent query and fragment, request
 * targets against a server base, percent decoding, each encoding set over printable ASCII, invalid
 * UTF-8, and a bad base.
 */
#include "base/url.hpp"

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace url = quenlora::url;

namespace {

// The fixtures are written by tests/datos/url/generar.mjs from Node.js's URL and
// URLSearchParams.
nlohmann::json leer_datos(const std::string& nombre) {
    // `QUENLORA_DATOS_PRUEBA` is a macro naming the data folder. A missing file leaves the text
    // empty, and `parse` then throws, which fails the test.
    std::ifstream archivo(std::string(QUENLORA_DATOS_PRUEBA) + "/url/" + nombre);
    std::stringstream texto;
    texto << archivo.rdbuf();
    return nlohmann::json::parse(texto.str());
}

std::vector<url::Par> pares_de(const nlohmann::json& lista) {
    std::vector<url::Par> pares;
    // Each entry is read by position 0 and 1, and `at` throws on a shorter entry.
    for (const auto& par : lista)
        pares.push_back({par.at(0), par.at(1)});
    return pares;
}

} // namespace

TEST(Url, CoincideConLaTablaDeNode) {
    const auto casos = leer_datos("casos.json");
    // The lower bound makes an empty or truncated table fail instead of passing with no cases.
    ASSERT_GE(casos.size(), 150u);
    for (const auto& caso : casos) {
        const std::string entrada = caso.at("input");
        SCOPED_TRACE("entrada: " + entrada + "  base: " + caso.at("base").dump());
        // A null `base` selects the one-argument parse. Otherwise the input is resolved against
        // the given base.
        const auto u = caso.at("base").is_null()
                           ? url::analizar(entrada)
                           : url::analizar(entrada, caso.at("base").get<std::string>());
        // Entries with a `falla` key only assert failure, and the href is printed to show what was
        // produced.
        if (caso.contains("falla")) {
            EXPECT_FALSE(u.has_value()) << "href: " << (u ? u->href() : "");
            continue;
        }
        ASSERT_TRUE(u.has_value()) << u.error();
        EXPECT_EQ(u->href(), caso.at("href"));
        EXPECT_EQ(u->protocolo(), caso.at("protocol"));
        EXPECT_EQ(u->usuario(), caso.at("username"));
        EXPECT_EQ(u->contrasena(), caso.at("password"));
        EXPECT_EQ(u->host(), caso.at("host"));
        EXPECT_EQ(u->nombre_host(), caso.at("hostname"));
        EXPECT_EQ(u->puerto(), caso.at("port"));
        EXPECT_EQ(u->ruta(), caso.at("pathname"));
        EXPECT_EQ(u->consulta(), caso.at("search"));
        EXPECT_EQ(u->fragmento(), caso.at("hash"));
        EXPECT_EQ(u->origen(), caso.at("origin"));
        // What href writes must read back as the same URL.
        const auto otra = url::analizar(u->href());
        ASSERT_TRUE(otra.has_value()) << otra.error();
        EXPECT_EQ(otra->href(), u->href());
    }
}

TEST(Url, FormularioCoincideConLaTablaDeNode) {
    const auto datos = leer_datos("formulario.json");
    // The table holds two lists: `analizar` maps texts to pairs, and `codificar` maps pairs back
    // to texts.
    for (const auto& caso : datos.at("analizar")) {
        SCOPED_TRACE(caso.at("texto").get<std::string>());
        EXPECT_EQ(url::analizar_formulario(caso.at("texto").get<std::string>()),
                  pares_de(caso.at("pares")));
    }
    for (const auto& caso : datos.at("codificar")) {
        SCOPED_TRACE(caso.at("pares").dump());
        EXPECT_EQ(url::codificar_formulario(pares_de(caso.at("pares"))), caso.at("texto"));
    }
}

// Hosts of special schemes that need IDNA are refused rather than passed on unconverted.
TEST(Url, RechazaHostsQueNecesitanIdna) {
    // Hosts of special schemes, file included, are refused both when they hold non-ASCII text and
    // when they hold `xn--` labels in any letter case.
    for (const char* entrada :
         {"https://ñandú.example/", "https://EXAMPLE.ñ/", "http://%C3%B1/",
          "https://xn--nxasmq6b.com/", "https://a.XN--nxasmq6b/", "ws://ü/", "file://ñ/x"}) {
        SCOPED_TRACE(entrada);
        const auto u = url::analizar(entrada);
        ASSERT_FALSE(u.has_value());
        // Only the word IDNA in the message is fixed.
        EXPECT_NE(u.error().find("IDNA"), std::string::npos) << u.error();
    }
    // Opaque hosts carry any text, percent-encoded.
    EXPECT_EQ(url::analizar("quenlora://ñ/x")->host(), "%C3%B1");
}

TEST(Url, DistingueConsultaYFragmentoVaciosDeAusentes) {
    struct Caso {
        const char* entrada;
        std::optional<std::string> consulta;
        std::optional<std::string> fragmento;
        std::optional<std::uint16_t> puerto;
    };
    // nullopt means absent and "" means present but empty. The port is nullopt when it is absent
    // and also when it is the scheme's default, as 443 on https shows.
    const Caso casos[] = {
        {"https://h/", std::nullopt, std::nullopt, std::nullopt},
        {"https://h/?", "", std::nullopt, std::nullopt},
        {"https://h/#", std::nullopt, "", std::nullopt},
        {"https://h:8443/?a=1#b", "a=1", "b", 8443},
        {"https://h:443/", std::nullopt, std::nullopt, std::nullopt},
        {"quenlora:abrir?#", "", "", std::nullopt},
        {"http://127.0.0.1:53123/callback?code=x", "code=x", std::nullopt, 53123},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.entrada);
        const auto u = url::analizar(c.entrada);
        ASSERT_TRUE(u.has_value()) << u.error();
        EXPECT_EQ(u->consulta_cruda(), c.consulta);
        EXPECT_EQ(u->fragmento_crudo(), c.fragmento);
        EXPECT_EQ(u->numero_puerto(), c.puerto);
    }
}

TEST(Url, AnalizaDestinosDePeticionContraLaBaseDelServidor) {
    const auto base = url::analizar("http://127.0.0.1:4321");
    ASSERT_TRUE(base.has_value());
    struct Caso {
        const char* destino;
        const char* href; // nullptr: refused
    };
    // Only targets starting with a single "/" are accepted. The refused ones include a second
    // slash, a backslash or tab after the first slash, line breaks, spaces, fragments, relative or
    // absolute forms, empty text and "*". A backslash deeper in the path becomes "/", and dot
    // segments are resolved.
    const Caso casos[] = {
        {"/callback?code=a&state=b", "http://127.0.0.1:4321/callback?code=a&state=b"},
        {"/", "http://127.0.0.1:4321/"},
        {"/a/../callback?x=%20", "http://127.0.0.1:4321/callback?x=%20"},
        {"/a\\b", "http://127.0.0.1:4321/a/b"},
        {"//evil.example/callback", nullptr},
        {"/\\evil.example/callback", nullptr},
        {"/\t/evil.example/callback", nullptr},
        {"/callback\r\nHost: x", nullptr},
        {"/callback#f", nullptr},
        {"/call back", nullptr},
        {"callback", nullptr},
        {"http://evil.example/callback", nullptr},
        {"", nullptr},
        {"*", nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.destino);
        const auto u = url::analizar_destino(c.destino, *base);
        if (c.href == nullptr) {
            // `u->href()` is evaluated only when the expectation fails, and that is exactly when
            // `u` holds a value.
            EXPECT_FALSE(u.has_value()) << u->href();
        } else {
            ASSERT_TRUE(u.has_value()) << u.error();
            EXPECT_EQ(u->href(), c.href);
        }
    }
    // In the parameters `%2B` decodes to "+", a literal "+" becomes a space, and a key with no "="
    // gets an empty value.
    const auto u = url::analizar_destino("/callback?code=a%2Bb&state=x+y&vacio", *base);
    ASSERT_TRUE(u.has_value());
    EXPECT_EQ(u->parametros(),
              (std::vector<url::Par>{{"code", "a+b"}, {"state", "x y"}, {"vacio", ""}}));
}

TEST(Url, DecodificaPorcentajesYDejaLasSecuenciasInvalidas) {
    // Malformed escapes are kept as written, and decoding moves on. In "%%41" the first "%" stays
    // and "%41" decodes. Unlike in form parsing, "+" is not turned into a space.
    const std::pair<const char*, std::string> casos[] = {
        {"", ""},
        {"%41%62", "Ab"},
        {"%zz", "%zz"},
        {"%4", "%4"},
        {"a%", "a%"},
        {"%%41", "%A"},
        {"%4g%41", "%4gA"},
        {"%C3%B1", "\xC3\xB1"},
        {"%ff%00", std::string("\xFF\0", 2)}, // bytes, not necessarily UTF-8
        {"+", "+"},
    };
    for (const auto& [texto, esperado] : casos)
        EXPECT_EQ(url::decodificar_porcentajes(texto), esperado) << texto;
}

// Each set applied to all printable ASCII; the expected texts follow the standard's definitions.
TEST(Url, CodificaConCadaConjunto) {
    // Every printable ASCII character from space to tilde serves as the input for each set.
    const std::string ascii = " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                              "[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";
    const std::string letras = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const std::string minus = "abcdefghijklmnopqrstuvwxyz";
    // control_c0 leaves all of printable ASCII unchanged, while formulario keeps only letters,
    // digits and `*`, `-`, `.` and `_`.
    const std::pair<url::Conjunto, std::string> casos[] = {
        {url::Conjunto::control_c0, ascii},
        {url::Conjunto::fragmento,
         "%20!%22#$%&'()*+,-./0123456789:;%3C=%3E?@" + letras + "[\\]^_%60" + minus + "{|}~"},
        {url::Conjunto::consulta,
         "%20!%22%23$%&'()*+,-./0123456789:;%3C=%3E?@" + letras + "[\\]^_`" + minus + "{|}~"},
        {url::Conjunto::consulta_especial,
         "%20!%22%23$%&%27()*+,-./0123456789:;%3C=%3E?@" + letras + "[\\]^_`" + minus + "{|}~"},
        {url::Conjunto::ruta, "%20!%22%23$%&'()*+,-./0123456789:;%3C=%3E%3F@" + letras +
                                  "[\\]^_%60" + minus + "%7B|%7D~"},
        {url::Conjunto::usuario, "%20!%22%23$%&'()*+,-.%2F0123456789%3A%3B%3C%3D%3E%3F%40" +
                                     letras + "%5B%5C%5D%5E_%60" + minus + "%7B%7C%7D~"},
        {url::Conjunto::componente,
         "%20!%22%23%24%25%26'()*%2B%2C-.%2F0123456789%3A%3B%3C%3D%3E%3F%40" + letras +
             "%5B%5C%5D%5E_%60" + minus + "%7B%7C%7D~"},
        {url::Conjunto::formulario,
         "%20%21%22%23%24%25%26%27%28%29*%2B%2C-.%2F0123456789%3A%3B%3C%3D%3E%3F%40" + letras +
             "%5B%5C%5D%5E_%60" + minus + "%7B%7C%7D%7E"},
    };
    for (const auto& [conjunto, esperado] : casos) {
        SCOPED_TRACE(static_cast<int>(conjunto));
        EXPECT_EQ(url::codificar_porcentajes(ascii, conjunto), esperado);
        // Controls, DEL and every non-ASCII byte are in every set.
        EXPECT_EQ(url::codificar_porcentajes("\x01\x1F\x7F\xC3\xB1", conjunto), "%01%1F%7F%C3%B1");
    }
    // The third argument turns a space into "+", while a literal "+" is still encoded.
    EXPECT_EQ(url::codificar_porcentajes("a b+c", url::Conjunto::formulario, true), "a+b%2Bc");
}

TEST(Url, ReemplazaElUtf8InvalidoDeLaEntrada) {
    // Each invalid sequence, one each in the path, query and fragment, becomes the same single
    // percent-encoded replacement.
    const auto u = url::analizar("https://h/a\xFF?\xC3#\xE2\x82");
    ASSERT_TRUE(u.has_value()) << u.error();
    EXPECT_EQ(u->href(), "https://h/a%EF%BF%BD?%EF%BF%BD#%EF%BF%BD");
}

TEST(Url, InformaDeUnaBaseInvalida) {
    const auto u = url::analizar("/x", "no es una url");
    ASSERT_FALSE(u.has_value());
    // The message mentions the base, which tells a bad base apart from bad input.
    EXPECT_NE(u.error().find("base"), std::string::npos) << u.error();
}

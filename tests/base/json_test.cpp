/*
 * Exercises the JSON reader and writers through `leer`, `leer_senalando_repetidas`, `compacto` and
 * `con_sangria`. The strict reader refuses repeated keys at any depth. `Repetidas::ultima_vale`
 * keeps the last occurrence instead, and `leer_senalando_repetidas` reports where the first repeat
 * was. The other cases fix what the reader accepts and refuses: one value with only whitespace
 * around it, nothing after a NUL byte, and nesting no deeper than `profundidad_maxima`. They also
 * check that integer kinds and object order survive, and the exact text of the indented form.
 */
#include "base/json.hpp"

#include <string>

#include <gtest/gtest.h>

namespace quenlora::json {
namespace {

TEST(Json, ElLectorEstrictoRechazaClavesRepetidasEnCualquierNivel) {
    // With no second argument the reader is strict, so any repeated key makes `leer` fail.
    EXPECT_FALSE(leer(R"({"a":1,"a":2})"));
    EXPECT_FALSE(leer(R"({"x":[{"b":1,"b":1}]})"));
    const auto error = leer(R"({"tipo":"a","tipo":"b"})");
    ASSERT_FALSE(error);
    // Only this fragment of the message is fixed, so the wording around it may change.
    EXPECT_NE(error.error().find("duplicate field `tipo`"), std::string::npos);
    // The same key in sibling objects is not a repetition.
    EXPECT_TRUE(leer(R"([{"a":1},{"a":2}])"));
}

TEST(Json, ElLectorPermisivoGuardaLaUltima) {
    const auto v = leer(R"({"a":1,"b":2,"a":3})", Repetidas::ultima_vale);
    ASSERT_TRUE(v);
    // The repeated key moves to the place of its last occurrence, so "a" now comes after "b" and
    // holds 3.
    EXPECT_EQ(compacto(*v), R"({"b":2,"a":3})");
    // Each key keeps the place of its last occurrence, in every object of the value.
    const auto varias =
        leer(R"({"a":1,"b":2,"a":3,"c":{"x":1,"y":2,"x":3},"a":5,"b":6})", Repetidas::ultima_vale);
    ASSERT_TRUE(varias);
    // Inside "c", "x" ends up after "y". At the top level "a" and "b" both move, so "c" is first.
    EXPECT_EQ(compacto(*varias), R"({"c":{"y":2,"x":3},"a":5,"b":6})");
    // A repeated key is still found among many.
    std::string muchas = "{";
    // This makes 5000 distinct keys from "k0" to "k4999", each followed by a comma, so each use
    // below closes the object with one more member.
    for (int i = 0; i < 5000; ++i)
        muchas += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    EXPECT_TRUE(leer(muchas + "\"fin\":0}"));
    // The repeat is far from its first occurrence, and the strict reader still refuses the text.
    EXPECT_FALSE(leer(muchas + "\"k2500\":0}"));
    const auto ultima = leer(muchas + "\"k0\":-1}", Repetidas::ultima_vale);
    ASSERT_TRUE(ultima);
    // The count stays at 5000 because the last "k0" replaces the first one, which is why "k1" now
    // leads and the last value is -1.
    EXPECT_EQ(ultima->size(), 5000u);
    EXPECT_EQ(ultima->begin().key(), "k1");
    EXPECT_EQ(ultima->back(), -1);
}

TEST(Json, ElLectorQueSenalaRepetidasDiceDondeEstaLaPrimera) {
    // The text has two repeats, "c" inside the array under "a" then "b", and "a" at the top level.
    // The one reported is met first, and its path lists only object keys, not the array index.
    const auto v = leer_senalando_repetidas(R"({"a":{"b":[1,{"c":1,"c":2}],"b":0},"a":5})");
    ASSERT_TRUE(v) << v.error();
    // The value is still read keeping the last of each key, so the whole first "a" object gives
    // way to 5.
    EXPECT_EQ(v->valor, Json({{"a", 5}}));
    EXPECT_EQ(v->repetida, (ClaveRepetida{{"a", "b"}, "c"}));
    // A repeat at the top level has an empty path.
    EXPECT_EQ(leer_senalando_repetidas(R"({"a":1,"a":2})")->repetida, (ClaveRepetida{{}, "a"}));
    EXPECT_FALSE(leer_senalando_repetidas(R"([{"a":1},{"a":2}])")->repetida);
    // Unfinished text is still an error, not a value without a repeat.
    EXPECT_FALSE(leer_senalando_repetidas(R"({"a":1)"));
}

TEST(Json, SoloAdmiteUnValorConBlancosAlrededor) {
    const struct {
        const char* texto;
        bool vale;
    } casos[] = {
        {" \t\r\n{}\n ", true},
        {"\xEF\xBB\xBF{}", false},
        {"{} {}", false},
        {"{}x", false},
        {"", false},
        {"\f{}", false},
        {"[1,]", false},
        {"/*c*/{}", false},
        {"\"\xC3\x28\"", false},
        {"\"caf\xC3\xA9\"", true},
        {"1e400", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(leer(c.texto).has_value(), c.vale) << c.texto;
}

TEST(Json, NadaPasaTrasUnByteNulo) {
    using namespace std::string_literals;
    // The library's lexer takes a NUL byte for the end of the input: whatever follows one
    // (trailing text, invalid UTF-8, a repeated key) must still refuse the text.
    const std::string casos[] = {
        "1\0x"s, "{}\0"s, "[1] \0 [2]"s, "\"a\"\0\xFF"s, "{\"a\":1}\0{\"a\":1,\"a\":2}"s, "\0"s,
    };
    for (const auto& texto : casos)
        EXPECT_FALSE(leer(texto)) << testing::PrintToString(texto);
    const auto error = leer("[1,\n 2]\0"s);
    ASSERT_FALSE(error);
    EXPECT_EQ(error.error(), "parse error at line 2, column 4: NUL byte; expected end of input");
    // Escaped, a NUL is a character of a string like any other.
    const auto escapado = leer(R"("a\u0000b")");
    ASSERT_TRUE(escapado);
    EXPECT_EQ(escapado->get<std::string>(), "a\0b"s);
}

TEST(Json, LaProfundidadTieneUnLimite) {
    // This builds `niveles` levels around one null, arrays on even i and objects with key "k" on
    // odd i, closed in reverse order. For example, 3 gives [{"k":[null]}].
    auto anidado = [](std::size_t niveles) {
        std::string texto;
        for (std::size_t i = 0; i < niveles; ++i)
            texto += i % 2 == 0 ? "[" : "{\"k\":";
        texto += "null";
        for (std::size_t i = niveles; i-- > 0;)
            texto += i % 2 == 0 ? "]" : "}";
        return texto;
    };
    EXPECT_TRUE(leer(anidado(profundidad_maxima)));
    // One level more than the limit and a far deeper text both fail with the same message, so its
    // 128 has to agree with `profundidad_maxima`.
    for (std::size_t niveles : {profundidad_maxima + 1, std::size_t{100'000}}) {
        const auto error = leer(anidado(niveles));
        ASSERT_FALSE(error) << niveles;
        EXPECT_EQ(error.error(), "nesting deeper than 128 levels") << niveles;
    }
}

TEST(Json, DistingueEnterosDeDecimalesYGuardaElOrden) {
    const auto v = leer(R"({"z":1,"a":1.0,"m":-1,"b":"1"})");
    ASSERT_TRUE(v);
    // `1` reads as unsigned, `1.0` as float and `-1` as a signed integer. The compact output keeps
    // the decimal point and the keys' text order, not a sorted one.
    EXPECT_TRUE((*v)["z"].is_number_unsigned());
    EXPECT_TRUE((*v)["a"].is_number_float());
    EXPECT_TRUE((*v)["m"].is_number_integer());
    EXPECT_TRUE((*v)["b"].is_string());
    EXPECT_EQ(compacto(*v), R"({"z":1,"a":1.0,"m":-1,"b":"1"})");
}

TEST(Json, LaFormaConSangriaEsLaDeLosArchivos) {
    const auto v = leer(R"({"a":[],"b":{"c":[1,0.7]},"d":null})");
    ASSERT_TRUE(v);
    // The output uses two spaces per level and a newline after each element. Empty arrays stay as
    // `[]` on one line, and there is no trailing newline.
    EXPECT_EQ(con_sangria(*v),
              "{\n  \"a\": [],\n  \"b\": {\n    \"c\": [\n      1,\n      0.7\n    ]\n  },\n"
              "  \"d\": null\n}");
}

} // namespace
} // namespace quenlora::json

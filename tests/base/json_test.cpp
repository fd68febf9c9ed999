#include "base/json.hpp"

#include <gtest/gtest.h>

namespace quenlora::json {
namespace {

TEST(Json, ElLectorEstrictoRechazaClavesRepetidasEnCualquierNivel) {
    EXPECT_FALSE(leer(R"({"a":1,"a":2})"));
    EXPECT_FALSE(leer(R"({"x":[{"b":1,"b":1}]})"));
    const auto error = leer(R"({"tipo":"a","tipo":"b"})");
    ASSERT_FALSE(error);
    EXPECT_NE(error.error().find("duplicate field `tipo`"), std::string::npos);
    // The same key in sibling objects is not a repetition.
    EXPECT_TRUE(leer(R"([{"a":1},{"a":2}])"));
}

TEST(Json, ElLectorPermisivoGuardaLaUltima) {
    const auto v = leer(R"({"a":1,"b":2,"a":3})", Repetidas::ultima_vale);
    ASSERT_TRUE(v);
    EXPECT_EQ(compacto(*v), R"({"b":2,"a":3})");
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

TEST(Json, DistingueEnterosDeDecimalesYGuardaElOrden) {
    const auto v = leer(R"({"z":1,"a":1.0,"m":-1,"b":"1"})");
    ASSERT_TRUE(v);
    EXPECT_TRUE((*v)["z"].is_number_unsigned());
    EXPECT_TRUE((*v)["a"].is_number_float());
    EXPECT_TRUE((*v)["m"].is_number_integer());
    EXPECT_TRUE((*v)["b"].is_string());
    EXPECT_EQ(compacto(*v), R"({"z":1,"a":1.0,"m":-1,"b":"1"})");
}

TEST(Json, LaFormaConSangriaEsLaDeLosArchivos) {
    const auto v = leer(R"({"a":[],"b":{"c":[1,0.7]},"d":null})");
    ASSERT_TRUE(v);
    EXPECT_EQ(con_sangria(*v),
              "{\n  \"a\": [],\n  \"b\": {\n    \"c\": [\n      1,\n      0.7\n    ]\n  },\n"
              "  \"d\": null\n}");
}

} // namespace
} // namespace quenlora::json

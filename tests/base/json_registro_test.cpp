#include "base/json_registro.hpp"

#include <gtest/gtest.h>

namespace quenlora::json {
namespace {

// A record of three texts, one field of each presence: "a" required, "b" left out of the
// object only, "c" left out anywhere (and so dropped from the end of the array).
struct Prueba {
    std::string a = "-", b = "-", c = "-";
};

std::expected<Prueba, std::string> leer_prueba(std::string_view texto) {
    static constexpr std::array<Campo, 3> campos = {
        {{"a"}, {"b", Presencia::omitible_en_objeto}, {"c", Presencia::opcional}}};
    Prueba p;
    std::array<std::string*, 3> destinos = {&p.a, &p.b, &p.c};
    auto r =
        leer_registro(leer(texto).value(), "Prueba", campos, [&](std::size_t i, const Json& v) {
            return guardar_en(como_texto(v), *destinos[i]);
        });
    if (!r) return std::unexpected(r.error());
    return p;
}

TEST(JsonRegistro, CadaPresenciaDiceDondePuedeFaltarElCampo) {
    const struct {
        const char* texto;
        const char* leido; // the three fields joined, or the error
    } casos[] = {
        {R"({"c":"3","x":[{}],"a":"1","b":"2"})", "1 2 3"},
        {R"({"a":"1"})", "1 - -"},
        {R"({"b":"2","c":"3"})", "missing field `a`"},
        {R"(["1","2","3"])", "1 2 3"},
        {R"(["1","2"])", "1 2 -"},
        {R"(["1"])", "invalid length 1, expected struct Prueba with 3 elements"},
        {R"([])", "invalid length 0, expected struct Prueba with 3 elements"},
        {R"(["1","2","3","4"])", "invalid length 4, expected struct Prueba with 3 elements"},
        // Fields are read before the length is judged, and in the object's own key order.
        {R"(["1",2])", "invalid type: an integer, expected a string"},
        {R"({"c":null,"a":1})", "invalid type: null, expected a string"},
        {R"("1")", "invalid type: a string, expected struct Prueba"},
        {R"(null)", "invalid type: null, expected struct Prueba"},
    };
    for (const auto& c : casos) {
        const auto p = leer_prueba(c.texto);
        EXPECT_EQ(p ? p->a + " " + p->b + " " + p->c : p.error(), c.leido) << c.texto;
    }
}

TEST(JsonRegistro, LosNaturalesCabenEnSuTipo) {
    EXPECT_EQ(como_natural<std::uint8_t>(Json(255u)), std::uint8_t{255});
    EXPECT_EQ(como_natural<std::uint8_t>(Json(7)), std::uint8_t{7}); // held as signed
    EXPECT_EQ(como_natural<std::uint64_t>(Json(18446744073709551615ull)), 18446744073709551615ull);
    EXPECT_EQ(como_natural<std::uint8_t>(Json(256u)).error(),
              "invalid value: integer `256`, expected u8");
    EXPECT_EQ(como_natural<std::uint32_t>(Json(-1)).error(),
              "invalid value: integer `-1`, expected u32");
    EXPECT_EQ(como_natural<std::uint64_t>(Json(1.0)).error(),
              "invalid type: a floating point number, expected u64");
    EXPECT_EQ(como_opcional(Json(nullptr), como_natural<std::uint8_t>).value(), std::nullopt);
    EXPECT_EQ(como_opcional(Json(3u), como_natural<std::uint8_t>).value(), std::uint8_t{3});
    EXPECT_EQ(como_opcional(Json("x"), como_numero).error(),
              "invalid type: a string, expected f64");
}

} // namespace
} // namespace quenlora::json

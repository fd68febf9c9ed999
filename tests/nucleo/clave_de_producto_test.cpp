/*
 * Checks that a product key is valid only with 1 to 40 characters, each a lowercase ASCII letter,
 * digit, underscore or hyphen. It also checks that es_clave_de_producto and ClaveDeProducto::leer
 * agree, with leer keeping the text unchanged.
 */
#include "nucleo/clave_de_producto.hpp"

#include <string>

#include <gtest/gtest.h>

namespace quenlora {
namespace {

TEST(ClaveDeProducto, SoloUnaADe40MinusculasCifrasGuionesBajosOGuiones) {
    const struct {
        std::string texto;
        bool valida;
    } casos[] = {
        {"crm", true},
        {"facturacion-tpv_2", true},
        {"-", true},
        {std::string(40, 'a'), true},
        {std::string(41, 'a'), false},
        {"", false},
        {"CRM", false},
        {"crm ", false},
        {"crm/x", false},
        {"cr%6D", false},
        {"ñu", false},
        {std::string("crm\0", 4), false},
    };
    // The four-byte case ends in a null character, so the whole std::string must be checked, not
    // just up to the first null.
    for (const auto& c : casos) {
        EXPECT_EQ(es_clave_de_producto(c.texto), c.valida) << c.texto;
        const auto leida = ClaveDeProducto::leer(c.texto);
        ASSERT_EQ(leida.has_value(), c.valida) << c.texto;
        if (leida) {
            EXPECT_EQ(leida->texto(), c.texto);
        }
    }
}

} // namespace
} // namespace quenlora

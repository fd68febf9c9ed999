/*
 * Checks that `comandos_propios` is in sorted order and has no repeats: a set built from it must
 * be exactly as large as the list.
 */
#include "contexto/permisos.hpp"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

namespace quenlora::permisos {
namespace {

TEST(Permisos, LosComandosVanEnOrdenSinRepetirse) {
    EXPECT_TRUE(std::is_sorted(comandos_propios.begin(), comandos_propios.end()));
    EXPECT_EQ(std::set<std::string_view>(comandos_propios.begin(), comandos_propios.end()).size(),
              comandos_propios.size());
}

} // namespace
} // namespace quenlora::permisos

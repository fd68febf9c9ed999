/*
 * Checks that Version::leer accepts only complete semantic versions, with no prefix, padding,
 * leading zeros, empty tags or oversized numbers. It also checks that comparison follows
 * semantic-version precedence and ignores build metadata.
 */
#include "base/version.hpp"

#include <gtest/gtest.h>

namespace quenlora {
namespace {

TEST(Version, LeeSoloVersionesSemanticasCompletas) {
    for (const char* buena : {"47.0.0", "0.0.0", "48.1.0-beta.2+build.7", "1.2.3+x", "10.20.30"})
        EXPECT_TRUE(Version::leer(buena)) << buena;
    // "047.0.0" and "47.0.0-01" fail on a leading zero in a numeric identifier. The twenty-digit
    // major and the blank inside a tag are refused too.
    for (const char* mala :
         {"", "47", "47.0", "47.0.0.0", "v47.0.0", " 47.0.0", "47.0.0 ", "047.0.0", "47.0.0-",
          "47.0.0-01", "47.0.0+", "47.a.0", "47..0", "99999999999999999999.0.0", "47.0.0-be ta"})
        EXPECT_FALSE(Version::leer(mala)) << mala;
}

TEST(Version, OrdenaPorPrecedencia) {
    // Each is strictly below the next.
    const char* orden[] = {"1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                           "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",       "1.0.0",
                           "1.0.1",        "1.2.0",         "1.10.0",           "47.0.0",
                           "47.0.1",       "48.0.0"};
    // Only neighbours are compared. Numeric identifiers compare as numbers (beta.2 < beta.11, 1.2
    // < 1.10), and a prerelease sorts below its release.
    for (std::size_t i = 0; i + 1 < std::size(orden); ++i) {
        auto a = Version::leer(orden[i]);
        auto b = Version::leer(orden[i + 1]);
        EXPECT_LT(*a, *b) << orden[i] << " < " << orden[i + 1];
        EXPECT_GT(*b, *a) << orden[i + 1] << " > " << orden[i];
    }
    // Build metadata after '+' takes no part in equality.
    EXPECT_EQ(*Version::leer("47.0.0+build.1"), *Version::leer("47.0.0"));
}

} // namespace
} // namespace quenlora

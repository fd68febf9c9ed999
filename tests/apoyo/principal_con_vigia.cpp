// The entry of the test binaries that start the program's windows: each test is watched by a
// `Vigia`, and the test's lines reach the log line by line, so that a test killed from outside
// still leaves what it had written.

#include <cstdio>

#include <gtest/gtest.h>

#include "apoyo/vigia.hpp"

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new quenlora::prueba::Vigia(
        quenlora::prueba::tope_de_prueba(std::chrono::seconds(QUENLORA_TOPE_DE_PRUEBA))));
    return RUN_ALL_TESTS();
}

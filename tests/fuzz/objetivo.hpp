#pragma once
// What every fuzz target shares: the entry point libFuzzer calls, the input as text, and a
// check that stops the run with a message when a property of a reader does not hold.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#define QUENLORA_OBJETIVO_FUZZ                                                                     \
    static void probar(std::string_view entrada);                                                  \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {          \
        probar(std::string_view(reinterpret_cast<const char*>(datos), largo));                     \
        return 0;                                                                                  \
    }                                                                                              \
    static void probar(std::string_view entrada)

namespace quenlora::fuzz {

inline void comprobar(bool se_cumple, const char* que) {
    if (se_cumple) return;
    std::fprintf(stderr, "propiedad rota: %s\n", que);
    std::abort();
}

} // namespace quenlora::fuzz

// The token endpoint's answer and the ID token inside it.
#include <chrono>

#include "acceso/tokens.hpp"
#include "fuzz/objetivo.hpp"

QUENLORA_OBJETIVO_FUZZ {
    using namespace quenlora;
    const auto ahora = std::chrono::system_clock::time_point{std::chrono::seconds{1'800'000'000}};
    (void)leer_tokens(entrada);
    (void)leer_persona(entrada, ahora);
}

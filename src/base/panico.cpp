#include "base/panico.hpp"

#include <cstdio>
#include <cstdlib>

namespace quenlora {

void panico(std::string_view mensaje) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(mensaje.size()), mensaje.data());
    std::fflush(nullptr);
    // Other threads may still be running: no static destructors.
    std::_Exit(101);
}

} // namespace quenlora

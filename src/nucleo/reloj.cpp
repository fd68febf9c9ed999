/*
 * The real clock, reading system_clock wall time on each call.
 */
#include "nucleo/reloj.hpp"

namespace quenlora {

std::chrono::system_clock::time_point RelojDelSistema::ahora() const {
    return std::chrono::system_clock::now();
}

} // namespace quenlora

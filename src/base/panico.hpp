#pragma once
// Ending the program on a defect that leaves it no sensible way on.

#include <string_view>

namespace quenlora {

// Writes the message to standard error and ends the process at once with code 101.
[[noreturn]] void panico(std::string_view mensaje);

} // namespace quenlora

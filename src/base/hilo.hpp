#pragma once
// A thread with a stack of a chosen size, for work that needs more stack than the system's
// default gives (the application context is built on one of 8 MiB).

#include <cstddef>
#include <expected>
#include <functional>
#include <string>

namespace quenlora {

inline constexpr std::size_t pila_de_8_mib = 8388608;

// Runs `trabajo` on a new thread named `nombre` with a stack of `pila` bytes and waits for it.
// Fails, without running it, when the thread cannot be created.
std::expected<void, std::string> ejecutar_en_hilo_con_pila(const std::string& nombre,
                                                           std::size_t pila,
                                                           std::function<void()> trabajo);

} // namespace quenlora

#pragma once
// Waits with generous bounds, shared by the tests.

#include <chrono>
#include <cstdlib>
#include <future>

#include <gtest/gtest.h>

namespace quenlora::prueba {

// Upper bound for anything a test waits for; reached only when something is broken.
inline constexpr auto limite = std::chrono::seconds(30);

template <class T> T obtener(std::future<T>& futuro) {
    if (futuro.wait_for(limite) != std::future_status::ready) {
        ADD_FAILURE() << "no llegó a tiempo";
        std::abort();
    }
    return futuro.get();
}

} // namespace quenlora::prueba

#pragma once
// Waits with generous bounds, shared by the tests.

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>

#include <gtest/gtest.h>

namespace quenlora::prueba {

// Upper bound for anything a test waits for; reached only when something is broken, never by a
// machine that is merely slow or busy (the sanitizer build beside a full parallel test run).
inline constexpr auto limite = std::chrono::seconds(120);

template <class T> T obtener(std::future<T>& futuro) {
    if (futuro.wait_for(limite) != std::future_status::ready) {
        ADD_FAILURE() << "no llegó a tiempo";
        std::abort();
    }
    return futuro.get();
}

// Waits until `condicion` holds; aborts the test binary when it never does.
inline void esperar_a(const std::function<bool()>& condicion) {
    const auto tope = std::chrono::steady_clock::now() + limite;
    while (!condicion()) {
        if (std::chrono::steady_clock::now() > tope) {
            ADD_FAILURE() << "la condición no llegó a cumplirse";
            std::abort();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace quenlora::prueba

#pragma once
// A test that runs past its bound shows where every thread of its process stands, then ends
// with a failure: a hang leaves the stacks and the test's own lines in the log, where a bare
// time-out of the test runner would leave nothing but its last buffered output.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace quenlora::prueba {

// Writes to standard error each thread of this process as the kernel sees it (name, state,
// where it sleeps) and then each one's stack as the debugger reads it. Never throws; says so
// when no debugger can be run.
void volcar_pilas_de_los_hilos();

class Vigia : public ::testing::EmptyTestEventListener {
  public:
    explicit Vigia(std::chrono::seconds tope);
    ~Vigia() override;
    Vigia(const Vigia&) = delete;
    Vigia& operator=(const Vigia&) = delete;

    void OnTestStart(const ::testing::TestInfo& prueba) override;
    void OnTestEnd(const ::testing::TestInfo& prueba) override;

  private:
    void vigilar();

    const std::chrono::seconds tope_;
    std::mutex m_;
    std::condition_variable cambio_;
    std::optional<std::chrono::steady_clock::time_point> fin_;
    std::string nombre_;
    bool cerrar_ = false;
    std::thread hilo_;
};

// The bound of each test of this binary: the environment's QUENLORA_TOPE_DE_PRUEBA (seconds)
// when set to a number, else `por_omision`.
std::chrono::seconds tope_de_prueba(std::chrono::seconds por_omision);

} // namespace quenlora::prueba

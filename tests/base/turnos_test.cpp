#include "base/turnos.hpp"

#include <algorithm>
#include <memory>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "apoyo/esperas.hpp"

namespace quenlora {
namespace {

using namespace std::chrono_literals;

TEST(Turnos, LasTareasCorrenDeUnaEnUnaEnSuOrdenAunqueUnaLanceUnaExcepcion) {
    RelojMonotonoDePrueba reloj;
    TiempoDeEjecucion tiempo(
        reloj, [](std::string_view, std::string_view) {}, 8);
    auto turnos = std::make_shared<Turnos>();
    std::mutex m;
    std::vector<int> orden;
    int a_la_vez = 0, mayor = 0;
    constexpr int cuantas = 60;
    for (int i = 0; i < cuantas; ++i) {
        turnos->poner(tiempo, reloj.ahora() + 1h, [&, i](bool a_tiempo) {
            {
                std::lock_guard l(m);
                mayor = std::max(mayor, ++a_la_vez);
                orden.push_back(a_tiempo ? i : -1);
            }
            std::this_thread::yield();
            std::lock_guard l(m);
            --a_la_vez;
            if (i == 7) throw std::runtime_error("fallo de una tarea");
        });
    }
    prueba::esperar_a([&] {
        std::lock_guard l(m);
        return orden.size() == cuantas && a_la_vez == 0;
    });
    std::vector<int> esperado(cuantas);
    std::iota(esperado.begin(), esperado.end(), 0);
    std::lock_guard l(m);
    EXPECT_EQ(orden, esperado);
    EXPECT_EQ(mayor, 1);
}

} // namespace
} // namespace quenlora

/*
 * Tests `Turnos`, a line of actions given to `poner` with a runtime and a deadline, each called
 * with whether it came in time. The first test checks that actions run one at a time in the order
 * given, even when one throws. The second checks that a turn still runs when blocked tasks hold
 * every pool worker, fill its queue and hold another line.
 */
#include "base/turnos.hpp"

#include <algorithm>
#include <atomic>
#include <future>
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
        // Every deadline is an hour ahead on a clock that never moves, so each action should get
        // `true`. A late one would record -1.
        turnos->poner(tiempo, reloj.ahora() + 1h, [&, i](bool a_tiempo) {
            {
                std::lock_guard l(m);
                mayor = std::max(mayor, ++a_la_vez);
                orden.push_back(a_tiempo ? i : -1);
            }
            // Yielding while counted as running gives another action the chance to overlap.
            std::this_thread::yield();
            std::lock_guard l(m);
            --a_la_vez;
            // The eighth action throws after recording itself, and the later actions must still
            // run.
            if (i == 7) throw std::runtime_error("fallo de una tarea");
        });
    }
    // This waits for every record and for the last action to leave, so the counts below are final.
    prueba::esperar_a([&] {
        std::lock_guard l(m);
        return orden.size() == cuantas && a_la_vez == 0;
    });
    std::vector<int> esperado(cuantas);
    std::iota(esperado.begin(), esperado.end(), 0);
    std::lock_guard l(m);
    EXPECT_EQ(orden, esperado);
    // Never more than one action sits between the two locked blocks.
    EXPECT_EQ(mayor, 1);
}

// Tasks that wait on a peer that stopped answering (a panel that is down) hold every worker of
// the pool, at its smallest and at the program's smallest (a machine of two cores), one more
// waits in its queue, and another line's turn hangs too: a turn runs all the same.
TEST(Turnos, UnTurnoNoEsperaNiALasTareasDelGrupoNiAOtraFila) {
    for (const std::size_t tope : {std::size_t{1}, std::size_t{4}}) {
        SCOPED_TRACE(tope);
        std::promise<void> soltar;
        const std::shared_future<void> suelto = soltar.get_future().share();
        std::atomic<std::size_t> retenidas = 0;
        RelojMonotonoDePrueba reloj;
        TiempoDeEjecucion tiempo(
            reloj, [](std::string_view, std::string_view) {}, tope);
        // This launches tope + 1 tasks: tope of them hold every worker and one stays queued.
        for (std::size_t i = 0; i <= tope; ++i)
            ASSERT_TRUE(tiempo.lanzar([&] {
                ++retenidas;
                suelto.wait();
            }));
        prueba::esperar_a([&] { return retenidas == tope; });
        EXPECT_EQ(tiempo.tareas().en_cola(), 1u);
        auto otra = std::make_shared<Turnos>();
        // Another line's action blocks as well, so the line under test cannot rely on it.
        otra->poner(tiempo, reloj.ahora() + 1h, [&](bool) {
            ++retenidas;
            suelto.wait();
        });
        // From here on, every worker and the other line are held.
        prueba::esperar_a([&] { return retenidas == tope + 1; });

        auto turnos = std::make_shared<Turnos>();
        std::promise<bool> atendido;
        auto llegado = atendido.get_future();
        turnos->poner(tiempo, reloj.ahora() + 1h,
                      [&](bool a_tiempo) { atendido.set_value(a_tiempo); });
        // The action is reached before anything is released, and it gets `true` because the clock
        // never moved.
        EXPECT_TRUE(prueba::obtener(llegado));
        soltar.set_value();
        tiempo.cerrar();
        // Once released and closed, the queued task has run too: tope held tasks, one queued task
        // and the other line's action make tope + 2.
        EXPECT_EQ(retenidas, tope + 2);
    }
}

} // namespace
} // namespace quenlora

/*
 * Tests `Notificacion`, `Despertador` and `Buzon` against a runtime whose clock only moves when
 * the test moves it, so a deadline passes exactly when the test chooses. `Notificacion` wakes
 * waits that took their turn before the notification. `Despertador` keeps at most one pending
 * wake. `Buzon` holds the first value deposited. Timed waits end as `senal`, `plazo` or `cierre`.
 */
#include "base/senales.hpp"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "apoyo/esperas.hpp"

namespace quenlora {
namespace {

using namespace std::chrono_literals;

// `reloj` is declared before `tiempo` so that it is built first, since the runtime is constructed
// from it.
struct Entorno {
    RelojMonotonoDePrueba reloj;
    TiempoDeEjecucion tiempo{reloj};

    // Runs `espera` as a task and answers how it ended, moving the clock `avance` once the
    // task has set its timer when `avance` is given.
    template <class F> Despertar en_tarea(F espera, std::optional<std::chrono::seconds> avance) {
        std::promise<Despertar> r;
        auto f = r.get_future();
        // The timers are counted before launching, so one more timer than this means the task's
        // own timer is set.
        std::size_t antes = tiempo.temporizadores().pendientes();
        tiempo.lanzar([&] { r.set_value(espera()); });
        if (avance) {
            // Moving the clock before that timer exists would leave its deadline ahead of the new
            // time, and the task would not end.
            tiempo.temporizadores().esperar_pendientes(antes + 1);
            reloj.avanzar(*avance);
        }
        return prueba::obtener(f);
    }
};

TEST(Senales, LaNotificacionDespiertaAQuienTomoTurnoAntes) {
    Entorno e;
    Notificacion n;
    // The turn is taken before notifying, so the notification counts for it.
    auto turno = n.turno();
    n.notificar_a_todos();
    // Given between the turn and the wait: not lost.
    EXPECT_EQ(n.esperar_durante(turno, e.tiempo, 300s), Despertar::senal);
}

TEST(Senales, LaNotificacionNoSeGuardaParaQuienLlegaDespues) {
    Entorno e;
    Notificacion n;
    n.notificar_a_todos();
    // Here the turn is taken inside the task, after the notification, so only the 300s clock move
    // ends the wait.
    auto d = e.en_tarea([&] { return n.esperar_durante(n.turno(), e.tiempo, 300s); }, 300s);
    EXPECT_EQ(d, Despertar::plazo);
}

TEST(Senales, LaNotificacionDespiertaATodosLosQueEsperan) {
    Entorno e;
    Notificacion n;
    constexpr int esperando = 3;
    std::atomic<int> despiertos = 0;
    Buzon<bool> listos[esperando];
    for (int i = 0; i < esperando; ++i)
        e.tiempo.lanzar([&, i, t = n.turno()] {
            n.esperar(t);
            ++despiertos;
            listos[i].depositar(true);
        });
    n.notificar_a_todos();
    // Each task's mailbox is awaited before the counter is read, so all three have finished.
    for (auto& b : listos)
        b.esperar();
    EXPECT_EQ(despiertos, esperando);
}

TEST(Senales, LaSuscripcionSeLlamaHastaQueSeDestruye) {
    Notificacion n;
    int llamadas = 0;
    {
        // The subscription lives only in this block: it is called twice inside and not at all
        // after it is destroyed.
        auto s = n.suscribir([&] { ++llamadas; });
        n.notificar_a_todos();
        n.notificar_a_todos();
    }
    n.notificar_a_todos();
    EXPECT_EQ(llamadas, 2);
}

TEST(Senales, ElDespertadorGuardaUnSoloAviso) {
    Entorno e;
    Despertador d;
    // Two wakes before any wait leave a single pending one. The first wait consumes it, and the
    // next wait ends only by its deadline.
    d.despertar();
    d.despertar();
    EXPECT_TRUE(d.pendiente());
    EXPECT_EQ(d.esperar_durante(e.tiempo, 60s), Despertar::senal);
    EXPECT_FALSE(d.pendiente());
    EXPECT_EQ(e.en_tarea([&] { return d.esperar_durante(e.tiempo, 60s); }, 60s), Despertar::plazo);
}

TEST(Senales, ElDespertadorAcortaLaEsperaDeQuienYaEspera) {
    Entorno e;
    Despertador d;
    std::promise<Despertar> r;
    auto f = r.get_future();
    e.tiempo.lanzar([&] { r.set_value(d.esperar_durante(e.tiempo, 60s)); });
    // The timer being set shows the task is already waiting, so this wake ends a running wait
    // early.
    e.tiempo.temporizadores().esperar_pendientes(1);
    d.despertar();
    EXPECT_EQ(prueba::obtener(f), Despertar::senal);
    EXPECT_FALSE(d.pendiente());
}

TEST(Senales, UnaEsperaConPlazoTerminaAlCerrarElTiempoDeEjecucion) {
    Entorno e;
    Despertador d;
    std::promise<Despertar> r;
    auto f = r.get_future();
    e.tiempo.lanzar([&] { r.set_value(d.esperar_durante(e.tiempo, 60s)); });
    e.tiempo.temporizadores().esperar_pendientes(1);
    // Closing runs on another thread so that this one stays free to read the ended wait.
    std::thread cierre([&] { e.tiempo.cerrar(); });
    EXPECT_EQ(prueba::obtener(f), Despertar::cierre);
    cierre.join();

    // A wait that begins once the runtime is closed ends at once, as a loop's next turn does.
    std::promise<Despertar> despues;
    auto g = despues.get_future();
    // This wait runs on a plain thread because the closed runtime takes no more tasks.
    std::thread tarde([&] { despues.set_value(d.esperar_durante(e.tiempo, 60s)); });
    EXPECT_EQ(prueba::obtener(g), Despertar::cierre);
    tarde.join();
}

TEST(Senales, ElBuzonSeQuedaConElPrimerValor) {
    Entorno e;
    Buzon<std::string> b;
    EXPECT_TRUE(b.depositar("navegador"));
    // A second deposit returns false and does not replace the first value.
    EXPECT_FALSE(b.depositar("cancelado"));
    EXPECT_EQ(b.esperar(), "navegador");
    Buzon<int> vacio;
    EXPECT_EQ(e.en_tarea(
                  [&] {
                      // A mailbox that is never filled gives an empty result at its deadline,
                      // which is mapped here to `plazo`.
                      return vacio.esperar_durante(e.tiempo, 300s) ? Despertar::senal
                                                                   : Despertar::plazo;
                  },
                  300s),
              Despertar::plazo);
}

} // namespace
} // namespace quenlora

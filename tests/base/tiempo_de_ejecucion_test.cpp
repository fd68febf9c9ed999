#include "base/tiempo_de_ejecucion.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "apoyo/esperas.hpp"
#include "base/senales.hpp"

namespace quenlora {
namespace {

using namespace std::chrono_literals;
using prueba::limite;

TEST(TiempoDeEjecucion, UnaTareaQueEsperaNoRetieneALasQueLlegan) {
    RelojMonotonoDePrueba reloj;
    TiempoDeEjecucion tiempo(reloj, {}, 1);
    // Each thread of its own waits for the next one, and the last link is a task of a pool of
    // one worker: no cap on those threads, and none of them holds that worker.
    constexpr int cadena = 12;
    std::vector<std::unique_ptr<Buzon<int>>> buzones;
    for (int i = 0; i <= cadena; ++i)
        buzones.push_back(std::make_unique<Buzon<int>>());
    for (int i = 0; i < cadena; ++i)
        tiempo.en_hilo_propio("eslabon",
                              [&, i] { buzones[i]->depositar(buzones[i + 1]->esperar() + 1); });
    tiempo.lanzar([&] { buzones[cadena]->depositar(0); });
    std::promise<int> fin;
    auto futuro = fin.get_future();
    std::thread espera([&] { fin.set_value(buzones[0]->esperar()); });
    EXPECT_EQ(prueba::obtener(futuro), cadena);
    espera.join();
}

// A gate that tasks wait at until the test opens it.
class Puerta {
  public:
    void pasar() {
        std::unique_lock l(m_);
        cv_.wait(l, [&] { return abierta_; });
    }
    void abrir() {
        std::lock_guard l(m_);
        abierta_ = true;
        cv_.notify_all();
    }

  private:
    std::mutex m_;
    std::condition_variable cv_;
    bool abierta_ = false;
};

TEST(TiempoDeEjecucion, NuncaCorrenMasTareasQueElTopeYLasDemasEsperanEnOrden) {
    RelojMonotonoDePrueba reloj;
    constexpr int tope = 3;
    constexpr int total = 20;
    TiempoDeEjecucion tiempo(reloj, {}, tope);
    Puerta puerta;
    std::atomic<int> a_la_vez = 0, maximo = 0, hechas = 0;
    Buzon<bool> llenos, todas;
    for (int i = 0; i < total; ++i)
        ASSERT_TRUE(tiempo.lanzar([&] {
            const int ahora = ++a_la_vez;
            int previo = maximo.load();
            while (ahora > previo && !maximo.compare_exchange_weak(previo, ahora)) {
            }
            if (ahora == tope) llenos.depositar(true);
            puerta.pasar();
            --a_la_vez;
            if (++hechas == total) todas.depositar(true);
        }));
    // The first tasks hold every worker; the rest wait in the queue, none lost.
    EXPECT_TRUE(llenos.esperar());
    EXPECT_EQ(tiempo.tareas().hilos(), static_cast<std::size_t>(tope));
    EXPECT_EQ(tiempo.tareas().en_cola(), static_cast<std::size_t>(total - tope));
    puerta.abrir();
    EXPECT_TRUE(todas.esperar());
    EXPECT_EQ(maximo, tope);
    EXPECT_EQ(tiempo.tareas().hilos(), static_cast<std::size_t>(tope));

    // Workers take the queue from its front: with one worker the order is the order sent.
    TiempoDeEjecucion uno(reloj, {}, 1);
    Puerta otra;
    std::vector<int> orden;
    Buzon<bool> fin;
    uno.lanzar([&] { otra.pasar(); });
    for (int i = 0; i < total; ++i)
        uno.lanzar([&, i] {
            orden.push_back(i);
            if (i == total - 1) fin.depositar(true);
        });
    otra.abrir();
    EXPECT_TRUE(fin.esperar());
    std::vector<int> esperado(total);
    std::iota(esperado.begin(), esperado.end(), 0);
    EXPECT_EQ(orden, esperado);
}

TEST(TiempoDeEjecucion, LaExcepcionDeUnaTareaLlegaAlAvisoConSuTexto) {
    RelojMonotonoDePrueba reloj;
    std::mutex m;
    std::vector<std::string> avisos;
    Buzon<bool> tres;
    TiempoDeEjecucion tiempo(
        reloj,
        [&](std::string_view hilo, std::string_view texto) {
            std::lock_guard l(m);
            avisos.push_back(std::string(hilo) + ": " + std::string(texto));
            if (avisos.size() == 3) tres.depositar(true);
        },
        1);
    tiempo.lanzar([] { throw std::runtime_error("sin conexión con el panel"); });
    tiempo.lanzar([] { throw 7; });
    tiempo.en_hilo_propio("correo", [] { throw std::logic_error("respuesta ilegible"); });
    EXPECT_TRUE(tres.esperar());
    // The worker that failed goes on with the next task.
    std::promise<int> r;
    auto f = r.get_future();
    tiempo.lanzar([&] { r.set_value(5); });
    EXPECT_EQ(prueba::obtener(f), 5);
    std::sort(avisos.begin(), avisos.end());
    EXPECT_EQ(avisos, (std::vector<std::string>{"correo: respuesta ilegible",
                                                "tareas: excepción desconocida",
                                                "tareas: sin conexión con el panel"}));
}

TEST(TiempoDeEjecucion, CerrarEsperaALasTareasYALosHilosPropios) {
    RelojMonotonoDePrueba reloj;
    TiempoDeEjecucion tiempo(reloj, {}, 2);
    std::atomic<int> terminadas = 0;
    Buzon<bool> durmiendo;
    // Loops that sleep until the runtime closes, as the mail loop does, and tasks still
    // queued when it closes, on the pool and on a worker of its own: all of them end before
    // `cerrar` returns.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(tiempo.en_hilo_propio("bucle", [&] {
            while (tiempo.dormir(60s)) {
            }
            std::this_thread::sleep_for(20ms);
            ++terminadas;
        }));
    auto& propio = tiempo.trabajador_propio("turnos");
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(tiempo.lanzar([&] {
            std::this_thread::sleep_for(5ms);
            ++terminadas;
        }));
        ASSERT_TRUE(propio.lanzar([&] {
            std::this_thread::sleep_for(5ms);
            ++terminadas;
        }));
    }
    EXPECT_EQ(propio.hilos(), 1u);
    tiempo.temporizadores().esperar_pendientes(3);
    tiempo.cerrar();
    EXPECT_EQ(terminadas, 15);
    EXPECT_FALSE(tiempo.en_hilo_propio("tarde", [] {}));
    EXPECT_FALSE(tiempo.lanzar([] {}));
    EXPECT_FALSE(propio.lanzar([] {}));
    EXPECT_FALSE(tiempo.trabajador_propio("tarde").lanzar([] {}));
}

TEST(TiempoDeEjecucion, DormirAcabaCuandoElRelojLlegaAlPlazo) {
    RelojMonotonoDePrueba reloj;
    TiempoDeEjecucion tiempo(reloj);
    Buzon<bool> despierto;
    tiempo.lanzar([&] { despierto.depositar(tiempo.dormir(60s)); });
    tiempo.temporizadores().esperar_pendientes(1);
    reloj.avanzar(59s);
    EXPECT_EQ(tiempo.temporizadores().pendientes(), 1u);
    EXPECT_FALSE(despierto.valor());
    reloj.avanzar(1s);
    std::promise<bool> r;
    auto f = r.get_future();
    std::thread([&] { r.set_value(despierto.esperar()); }).join();
    EXPECT_TRUE(prueba::obtener(f));
}

TEST(TiempoDeEjecucion, AlCerrarLasEsperasTerminanYNoSeAceptanTareas) {
    RelojMonotonoDePrueba reloj;
    auto tiempo = std::make_unique<TiempoDeEjecucion>(reloj);
    std::atomic<int> vueltas = 0;
    // A task that loops while its sleeps end normally, as the mail task does.
    tiempo->lanzar([&] {
        while (tiempo->dormir(60s))
            ++vueltas;
    });
    tiempo->temporizadores().esperar_pendientes(1);
    tiempo->cerrar();
    EXPECT_EQ(vueltas, 0);
    EXPECT_FALSE(tiempo->lanzar([] {}));
    EXPECT_FALSE(tiempo->dormir(1s));
}

TEST(TiempoDeEjecucion, ElGrupoDeBloqueoDevuelveElResultadoOUnaPromesaRota) {
    RelojMonotonoDePrueba reloj;
    TiempoDeEjecucion tiempo(reloj);
    auto futuro = tiempo.en_bloqueo([] { return 42; });
    EXPECT_EQ(prueba::obtener(futuro), 42);
    tiempo.cerrar();
    auto tarde = tiempo.en_bloqueo([] { return 1; });
    EXPECT_THROW(tarde.get(), std::future_error);
}

TEST(TiempoDeEjecucion, TrasLanzaLaTareaCuandoVenceElPlazo) {
    RelojMonotonoDePrueba reloj;
    TiempoDeEjecucion tiempo(reloj);
    Buzon<std::thread::id> hilo;
    tiempo.tras(12s, [&] { hilo.depositar(std::this_thread::get_id()); });
    tiempo.temporizadores().esperar_pendientes(1);
    reloj.avanzar(11s);
    EXPECT_FALSE(hilo.valor());
    reloj.avanzar(1s);
    auto h = hilo.esperar();
    EXPECT_NE(h, std::this_thread::get_id());
}

TEST(TiempoDeEjecucion, CancelarUnTemporizadorImpideQueSeEjecute) {
    RelojMonotonoDePrueba reloj;
    Temporizadores temporizadores(reloj);
    std::atomic<int> ejecutadas = 0;
    auto id = temporizadores.programar(reloj.ahora() + 5s, [&](bool) { ++ejecutadas; });
    EXPECT_TRUE(temporizadores.cancelar(id));
    EXPECT_FALSE(temporizadores.cancelar(id));
    reloj.avanzar(10s);
    // An action set afterwards for the same instant runs: the one cancelled never does.
    Buzon<bool> testigo;
    temporizadores.programar(reloj.ahora(), [&](bool v) { testigo.depositar(v); });
    EXPECT_TRUE(testigo.esperar());
    EXPECT_EQ(ejecutadas, 0);
}

TEST(TiempoDeEjecucion, CancelarElTemporizadorQueSeEsperaNoDejaLaEsperaSinPlazo) {
    RelojMonotonoDelSistema reloj;
    Temporizadores temporizadores(reloj);
    auto id = temporizadores.programar(reloj.ahora() + 1h, [](bool) {});
    // Time for the timer thread to start waiting until that instant...
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(temporizadores.cancelar(id));
    // ...and to wake for the next one without reading the cancelled timer's instant (which
    // AddressSanitizer reports as a use after free).
    Buzon<bool> testigo;
    temporizadores.programar(reloj.ahora(), [&](bool v) { testigo.depositar(v); });
    EXPECT_TRUE(testigo.esperar());
}

TEST(TiempoDeEjecucion, SeEsperaALoQueElRelojMovidoDisparo) {
    RelojMonotonoDePrueba reloj;
    TiempoDeEjecucion tiempo(reloj);
    std::atomic<int> hechas = 0;
    for (auto espera : {5s, 10s})
        tiempo.tras(espera, [&] {
            std::this_thread::sleep_for(20ms);
            ++hechas;
        });
    tiempo.temporizadores().esperar_vencidas();
    tiempo.tareas().esperar_quietud();
    EXPECT_EQ(hechas, 0);
    reloj.avanzar(5s);
    tiempo.temporizadores().esperar_vencidas();
    tiempo.tareas().esperar_quietud();
    EXPECT_EQ(hechas, 1);
    EXPECT_EQ(tiempo.temporizadores().pendientes(), 1u);
}

TEST(TiempoDeEjecucion, ElRelojDelSistemaTambienDespierta) {
    RelojMonotonoDelSistema reloj;
    TiempoDeEjecucion tiempo(reloj);
    std::promise<bool> r;
    auto f = r.get_future();
    tiempo.lanzar([&] { r.set_value(tiempo.dormir(1ms)); });
    EXPECT_TRUE(prueba::obtener(f));
}

} // namespace
} // namespace quenlora

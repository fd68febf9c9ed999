#include "base/tiempo_de_ejecucion.hpp"

#include <atomic>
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
    TiempoDeEjecucion tiempo(reloj);
    // Each task waits for the next one: a fixed pool smaller than the chain would hang.
    constexpr int cadena = 12;
    std::vector<std::unique_ptr<Buzon<int>>> buzones;
    for (int i = 0; i <= cadena; ++i)
        buzones.push_back(std::make_unique<Buzon<int>>());
    for (int i = 0; i < cadena; ++i)
        tiempo.lanzar([&, i] { buzones[i]->depositar(buzones[i + 1]->esperar() + 1); });
    tiempo.lanzar([&] { buzones[cadena]->depositar(0); });
    std::promise<int> fin;
    auto futuro = fin.get_future();
    std::thread espera([&] { fin.set_value(buzones[0]->esperar()); });
    EXPECT_EQ(prueba::obtener(futuro), cadena);
    espera.join();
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

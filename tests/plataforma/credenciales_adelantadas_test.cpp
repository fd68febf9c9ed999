/*
 * Tests CredencialesAdelantadas, which wraps a store, reads chosen entries ahead of time, and
 * gives each early answer to the first leer of that entry only, sending later reads to the store.
 * AlmacenLento is the fake store: all its state sits under one mutex, each read is counted by
 * entry name, and after retener a read works out its answer and then blocks until soltar, so a
 * test can catch a read while it is running. Each test builds a fresh store with banco, starts the
 * early reads, waits with esperar_lecturas until the store has seen them, and then checks answers
 * and read counts.
 */
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "apoyo/esperas.hpp"
#include "plataforma/credenciales_adelantadas.hpp"

namespace quenlora {
namespace {

using Lectura = std::expected<std::optional<std::string>, std::string>;

// A store whose reads can be held while they run, as a slow Secret Service's are: it counts
// every read of each entry and can fail the next one.
class AlmacenLento final : public Credenciales {
  public:
    // The count goes up before the answer is worked out, so esperar_lecturas sees a read that is
    // still held. Counts are keyed by entry name alone, so a read of another service's entry with
    // the same name adds to the same count.
    Lectura leer(std::string_view servicio, std::string_view entrada) override {
        std::unique_lock l(m_);
        ++lecturas_[std::string(entrada)];
        // The answer is what the store held when the read reached it; a held read brings it
        // back later.
        Lectura respuesta = std::optional<std::string>();
        // std::exchange clears the flag as it reads it, so only one read fails per
        // fallar_la_siguiente.
        if (std::exchange(fallar_, false))
            respuesta = std::unexpected(std::string("sin servicio"));
        else if (auto e = valores_.find({std::string(servicio), std::string(entrada)});
                 e != valores_.end())
            respuesta = std::optional<std::string>(e->second);
        // Wakes esperar_lecturas. The answer is already fixed at this point, so a guardar or
        // borrar made while the read is held does not change what this read returns.
        cambio_.notify_all();
        // The wait releases m_, so guardar, borrar and soltar can still run while a read is held.
        cambio_.wait(l, [&] { return !retenido_; });
        return respuesta;
    }
    // Always succeeds and does not count as a read.
    std::expected<void, std::string> guardar(std::string_view servicio, std::string_view entrada,
                                             std::string_view valor) override {
        std::lock_guard l(m_);
        valores_[{std::string(servicio), std::string(entrada)}] = std::string(valor);
        return {};
    }
    std::expected<void, std::string> borrar(std::string_view servicio,
                                            std::string_view entrada) override {
        std::lock_guard l(m_);
        valores_.erase({std::string(servicio), std::string(entrada)});
        return {};
    }

    // Holds only reads that reach the wait after this call; reads already past it return as usual.
    void retener() {
        std::lock_guard l(m_);
        retenido_ = true;
    }
    void soltar() {
        std::lock_guard l(m_);
        retenido_ = false;
        cambio_.notify_all();
    }
    void fallar_la_siguiente() {
        std::lock_guard l(m_);
        fallar_ = true;
    }
    // Waits until `n` reads have started, counted since the store was made.
    void esperar_lecturas(std::string_view entrada, int n) {
        std::unique_lock l(m_);
        // operator[] inserts a zero count for an entry never read. On timeout the ASSERT fails the
        // test and returns only from this function.
        ASSERT_TRUE(cambio_.wait_for(l, prueba::limite,
                                     [&] { return lecturas_[std::string(entrada)] >= n; }));
    }
    int lecturas(std::string_view entrada) {
        std::lock_guard l(m_);
        return lecturas_[std::string(entrada)];
    }

  private:
    std::mutex m_;
    std::condition_variable cambio_;
    std::map<std::pair<std::string, std::string>, std::string> valores_;
    std::map<std::string, int> lecturas_;
    bool retenido_ = false;
    bool fallar_ = false;
};

// almacen is a plain pointer into the store that credenciales owns, so it is valid only while
// credenciales lives.
struct Banco {
    AlmacenLento* almacen;
    std::unique_ptr<CredencialesAdelantadas> credenciales;
};

Banco banco() {
    auto almacen = std::make_unique<AlmacenLento>();
    // The pointer is taken before the unique_ptr is moved into CredencialesAdelantadas.
    auto* puntero = almacen.get();
    (void)puntero->guardar("app", "bloqueo", "1");
    (void)puntero->guardar("app", "refresco", "r-1");
    return {puntero, std::make_unique<CredencialesAdelantadas>(std::move(almacen))};
}

Lectura valor(std::string v) {
    return std::optional<std::string>(std::move(v));
}

// "ausente" is not in the store, so its early answer is an empty optional, and that answer is
// still used once without a second store read.
TEST(CredencialesAdelantadas,
     LaPrimeraLecturaDeCadaEntradaTomaLaAdelantadaYLasSiguientesVanAlAlmacen) {
    auto [almacen, credenciales] = banco();
    credenciales->leer_de_antemano("app", {"bloqueo", "refresco", "ausente"});
    // Waits for the last entry in the list before any leer.
    almacen->esperar_lecturas("ausente", 1);

    EXPECT_EQ(credenciales->leer("app", "refresco"), valor("r-1"));
    EXPECT_EQ(credenciales->leer("app", "bloqueo"), valor("1"));
    EXPECT_EQ(credenciales->leer("app", "ausente"), Lectura(std::nullopt));
    for (const char* entrada : {"bloqueo", "refresco", "ausente"})
        EXPECT_EQ(almacen->lecturas(entrada), 1) << entrada;

    // Another service's entry of the same name was not read ahead.
    EXPECT_EQ(credenciales->leer("otra", "bloqueo"), Lectura(std::nullopt));
    // Three reads of "bloqueo": the early one, the "otra" read, and this one, which goes to the
    // store because the early answer is used up.
    EXPECT_EQ(credenciales->leer("app", "bloqueo"), valor("1"));
    EXPECT_EQ(almacen->lecturas("bloqueo"), 3);
}

TEST(CredencialesAdelantadas, UnaLecturaQueLlegaMientrasLaAdelantadaCorreLaEsperaSinLeerOtraVez) {
    auto [almacen, credenciales] = banco();
    // Held before the early read starts, so that read is still running when leer arrives.
    almacen->retener();
    credenciales->leer_de_antemano("app", {"refresco"});
    almacen->esperar_lecturas("refresco", 1);

    // leer runs on another thread because it blocks until the held read ends.
    auto lectura =
        std::async(std::launch::async, [&c = *credenciales] { return c.leer("app", "refresco"); });
    // A timeout after 50 ms shows leer is waiting on the early read rather than answering.
    EXPECT_EQ(lectura.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    almacen->soltar();
    EXPECT_EQ(prueba::obtener(lectura), valor("r-1"));
    // One read: the waiting leer took the early read's answer.
    EXPECT_EQ(almacen->lecturas("refresco"), 1);
}

// A sign-in stores a new refresh token, a sign-out deletes it, the lock's switch is set: the
// next read answers what the store holds after that change, whether the early read had ended or
// was still running when the change came.
TEST(CredencialesAdelantadas, UnCambioDeLaEntradaDejaSinUsoSuLecturaAdelantada) {
    struct Caso {
        const char* que;
        bool en_curso;
        bool borrar;
        Lectura esperada;
    };
    // Each case names a change made either after the early read has returned or while it is held.
    const Caso casos[] = {
        {"guardada tras la lectura adelantada", false, false, valor("r-2")},
        {"borrada tras la lectura adelantada", false, true, Lectura(std::nullopt)},
        {"guardada mientras corre", true, false, valor("r-2")},
        {"borrada mientras corre", true, true, Lectura(std::nullopt)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        auto [almacen, credenciales] = banco();
        // When not held, the soltar below does nothing.
        if (c.en_curso) almacen->retener();
        credenciales->leer_de_antemano("app", {"refresco"});
        almacen->esperar_lecturas("refresco", 1);

        // The change goes through credenciales, not straight to the store, so the wrapper can drop
        // the early answer of that entry.
        auto cambio = c.borrar ? credenciales->borrar("app", "refresco")
                               : credenciales->guardar("app", "refresco", "r-2");
        ASSERT_TRUE(cambio.has_value());
        almacen->soltar();
        EXPECT_EQ(credenciales->leer("app", "refresco"), c.esperada);
        // Two reads: the early one and a fresh one made by leer after the change.
        EXPECT_EQ(almacen->lecturas("refresco"), 2);
    }
}

TEST(CredencialesAdelantadas, UnFalloDeLaLecturaAdelantadaSeContestaUnaVezYLaSiguienteLeeDeNuevo) {
    auto [almacen, credenciales] = banco();
    // The failure is spent by the early read itself.
    almacen->fallar_la_siguiente();
    credenciales->leer_de_antemano("app", {"bloqueo"});
    almacen->esperar_lecturas("bloqueo", 1);

    // The failed early answer goes to the first leer as it is.
    EXPECT_EQ(credenciales->leer("app", "bloqueo"), Lectura(std::unexpected("sin servicio")));
    // The second leer goes to the store, which answers normally.
    EXPECT_EQ(credenciales->leer("app", "bloqueo"), valor("1"));
}

TEST(CredencialesAdelantadas, PedirOtraVezUnaEntradaQueEsperaNoLaLeeDosVeces) {
    auto [almacen, credenciales] = banco();
    credenciales->leer_de_antemano("app", {"bloqueo"});
    // Asks again for "bloqueo" while its first early read may still be pending or already done.
    credenciales->leer_de_antemano("app", {"bloqueo", "refresco"});
    // Waits on "refresco", the only entry new in the second request.
    almacen->esperar_lecturas("refresco", 1);

    EXPECT_EQ(credenciales->leer("app", "bloqueo"), valor("1"));
    EXPECT_EQ(credenciales->leer("app", "refresco"), valor("r-1"));
    EXPECT_EQ(almacen->lecturas("bloqueo"), 1);
    EXPECT_EQ(almacen->lecturas("refresco"), 1);
}

} // namespace
} // namespace quenlora

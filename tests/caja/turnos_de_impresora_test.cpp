// The printer commands take turns in the order the till page called them, on a worker of their
// own; a call that waits behind a hung one ends at its own time limit, counted from when it was
// called, and never reaches the printer afterwards. The runtime's clock is the test's.

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apoyo/app_en_memoria.hpp"
#include "caja/apoyo_caja.hpp"
#include "caja/comandos_caja.hpp"
#include "caja/ordenes_caja.hpp"
#include "plataforma/impresoras.hpp"

namespace quenlora {
namespace {

using namespace std::chrono_literals;

// A print server with the queue "recibos" whose first listing hangs until the test lets it
// go, as a server that stopped answering holds its caller.
class ServidorQueSeCuelga final : public ColasDeImpresion {
  public:
    std::expected<std::vector<std::string>, FalloDeColas> listar() override {
        bool primera = false;
        {
            std::lock_guard l(m_);
            primera = !std::exchange(listado_, true);
        }
        if (primera) {
            dentro_.set_value();
            suelto_.wait();
        }
        return std::vector<std::string>{"recibos"};
    }
    std::expected<void, FalloDeTrabajo> imprimir_en_bruto(std::string_view, std::string_view,
                                                          std::string_view bytes) override {
        std::lock_guard l(m_);
        trabajos_.emplace_back(bytes);
        return {};
    }

    std::future<void> colgado() { return dentro_.get_future(); }
    void soltar() {
        std::lock_guard l(m_);
        if (!std::exchange(suelto_ya_, true)) soltar_.set_value();
    }
    std::vector<std::string> trabajos() {
        std::lock_guard l(m_);
        return trabajos_;
    }

  private:
    std::mutex m_;
    bool listado_ = false;
    bool suelto_ya_ = false;
    std::promise<void> dentro_;
    std::promise<void> soltar_;
    std::shared_future<void> suelto_ = soltar_.get_future().share();
    std::vector<std::string> trabajos_;
};

// Returns once the timers have run every action due at the clock's present instant: they run
// in the order of their instants, and this one's is now.
void temporizadores_al_dia(TiempoDeEjecucion& tiempo) {
    std::promise<void> hecho;
    auto llegado = hecho.get_future();
    tiempo.temporizadores().programar(tiempo.reloj().ahora(),
                                      [&hecho](bool) { hecho.set_value(); });
    prueba::obtener(llegado);
}

bool pendiente(std::future<Resultado>& f) {
    return f.wait_for(0s) != std::future_status::ready;
}

// Returns once the call waits in the line with its timer set, or has been answered.
void en_la_fila(TiempoDeEjecucion& tiempo, std::size_t timers, std::future<Resultado>& f) {
    prueba::esperar_a(
        [&] { return tiempo.temporizadores().pendientes() >= timers || !pendiente(f); });
}

TEST(TurnosDeImpresora, UnaLlamadaTrasOtraColgadaAcabaEnSuPlazoContadoDesdeQueSeHizo) {
    prueba::ConCaja c;
    auto servidor = std::make_shared<ServidorQueSeCuelga>();
    c.app.colas_en_memoria().reenviar_a(servidor);
    // A hung worker would hold the runtime's closing.
    const std::unique_ptr<ServidorQueSeCuelga, void (*)(ServidorQueSeCuelga*)> al_salir(
        servidor.get(), [](ServidorQueSeCuelga* s) { s->soltar(); });
    c.escribir_caja(R"({"impresora": {"tipo": "cola", "nombre": "recibos"}})");
    auto& tiempo = c.app.tiempo_de_ejecucion();
    auto& reloj = c.app.reloj_monotono();
    const Json pedido = {
        {"documento", {{"tipo", "pedido"}, {"numero", 7}, {"estado", "listo"}, {"lineas", {}}}}};

    auto colgado = servidor->colgado();
    auto primera = c.app.invocar(prueba::vista_de_caja, "abrir_cajon");
    prueba::obtener(colgado);
    // Two calls behind it, made 5 s and 6 s after it.
    reloj.avanzar(5s);
    auto impresion = c.app.invocar(prueba::vista_de_caja, "imprimir_documento", pedido);
    en_la_fila(tiempo, 1, impresion);
    ASSERT_TRUE(pendiente(impresion)) << json::compacto(impresion.get().value_or(Json()));
    reloj.avanzar(1s);
    auto cajon = c.app.invocar(prueba::vista_de_caja, "abrir_cajon");
    en_la_fila(tiempo, 2, cajon);
    ASSERT_TRUE(pendiente(cajon));

    // Not a moment before its own limit, though the hung call was made 20 s ago by now.
    reloj.avanzar(espera_de_turno_de_impresora - 1s - 1ms);
    temporizadores_al_dia(tiempo);
    EXPECT_TRUE(pendiente(impresion));
    EXPECT_TRUE(pendiente(cajon));

    reloj.avanzar(1ms);
    EXPECT_EQ(prueba::obtener(impresion), prueba::texto("El servicio de impresión no responde"));
    temporizadores_al_dia(tiempo);
    EXPECT_TRUE(pendiente(cajon));
    reloj.avanzar(1s);
    EXPECT_EQ(prueba::obtener(cajon), prueba::texto("El servicio de impresión no responde"));
    EXPECT_TRUE(pendiente(primera));

    // The hung call ends with its own answer; the two that gave up never reach the printer,
    // and a call made now runs after all of them.
    servidor->soltar();
    EXPECT_EQ(prueba::obtener(primera), prueba::nulo);
    EXPECT_EQ(
        c.caja("listar_impresoras"),
        Resultado(Json::array({{{"tipo", "cola"}, {"nombre", "recibos"}, {"id", "recibos"}}})));
    EXPECT_EQ(servidor->trabajos(), std::vector<std::string>{std::string(pulso_del_cajon)});
}

// Tasks held by a panel that stopped answering (each HTTP call may take 20 s) fill every worker
// of the pool and its queue: a print goes out all the same, before any of them ends.
TEST(TurnosDeImpresora, UnaImpresionNoEsperaALasTareasQueOcupanTodosLosHilos) {
    std::promise<void> soltar;
    const std::shared_future<void> suelto = soltar.get_future().share();
    std::atomic<std::size_t> retenidas = 0;
    prueba::ConCaja c;
    c.app.colas_en_memoria().fijar_colas({"recibos"});
    c.escribir_caja(R"({"impresora": {"tipo": "cola", "nombre": "recibos"}})");
    auto& tiempo = c.app.tiempo_de_ejecucion();
    const std::size_t hilos = tope_de_tareas();
    for (std::size_t i = 0; i <= hilos; ++i)
        ASSERT_TRUE(tiempo.lanzar([&] {
            ++retenidas;
            suelto.wait();
        }));
    prueba::esperar_a([&] { return retenidas == hilos; });
    ASSERT_EQ(tiempo.tareas().hilos(), hilos);
    ASSERT_EQ(tiempo.tareas().en_cola(), 1u);

    auto impresion = c.app.invocar(prueba::vista_de_caja, "imprimir_documento",
                                   Json::parse(R"({"documento": {"tipo": "pedido", "numero": 12,
                                       "estado": "En cocina",
                                       "lineas": [{"descripcion": "Café", "cantidad": "2"}]}})"));
    const auto respuesta = prueba::obtener(impresion);
    EXPECT_EQ(respuesta, prueba::nulo)
        << json::compacto(respuesta ? *respuesta : respuesta.error());
    ASSERT_EQ(c.app.colas_en_memoria().trabajos().size(), 1u);
    EXPECT_EQ(c.app.colas_en_memoria().trabajos()[0].cola, "recibos");
    EXPECT_EQ(retenidas, hilos);
    soltar.set_value();
}

} // namespace
} // namespace quenlora

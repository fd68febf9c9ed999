#include "espacio/correo_estado.hpp"

#include <gtest/gtest.h>

#include "apoyo_espacio.hpp"

namespace quenlora {
namespace {

std::vector<Json> avisos_de_correo(const memoria::AplicacionEnMemoria& app) {
    std::vector<Json> cargas;
    for (const auto& e : app.emisiones())
        if (e.evento == "correo-no-leidos") {
            EXPECT_EQ(e.destino, std::optional<std::string>("main"));
            cargas.push_back(e.carga);
        }
    return cargas;
}

TEST(EstadoDelCorreo, AntesDeSaberNadaAmbosSonNull) {
    prueba::ConEspacio c;
    EXPECT_EQ(json::compacto(*prueba::invocar(c.app, "correo_no_leidos")),
              R"({"correo":null,"total":null})");
    // Before the Monitor exists: the same answer, and a wake-up does nothing.
    memoria::AplicacionEnMemoria sin_monitor;
    EXPECT_EQ(json::compacto(correo_no_leidos(sin_monitor)), R"({"correo":null,"total":null})");
    despertar_monitor_correo(sin_monitor);
}

TEST(EstadoDelCorreo, SoloUnCambioSeAnunciaALaVentanaPrincipal) {
    prueba::ConEspacio c;
    auto& monitor = *c.app.estado<Monitor>();
    const EstadoCorreo ana{"ana@example.com", 3};
    guardar_estado_correo(c.app, monitor, ana);
    guardar_estado_correo(c.app, monitor, ana);
    guardar_estado_correo(c.app, monitor, {"ana@example.com", 4});
    guardar_estado_correo(c.app, monitor, {"ana@example.com", 4});
    guardar_estado_correo(c.app, monitor, {});
    guardar_estado_correo(c.app, monitor, {});
    auto avisos = avisos_de_correo(c.app);
    ASSERT_EQ(avisos.size(), 3u);
    EXPECT_EQ(json::compacto(avisos[0]), R"({"correo":"ana@example.com","total":3})");
    EXPECT_EQ(json::compacto(avisos[1]), R"({"correo":"ana@example.com","total":4})");
    EXPECT_EQ(json::compacto(avisos[2]), R"({"correo":null,"total":null})");

    guardar_estado_correo(c.app, monitor, ana);
    EXPECT_EQ(prueba::invocar(c.app, "correo_no_leidos"),
              Resultado(Json{{"correo", "ana@example.com"}, {"total", 3}}));
    // A failed emission still stores the state.
    c.app.fallos().fallar("emitir", "sin ventana");
    guardar_estado_correo(c.app, monitor, {"ana@example.com", 0});
    EXPECT_EQ(monitor.estado.copia().total, 0u);
}

TEST(EstadoDelCorreo, LosDespertaresSeGuardanComoUnoSolo) {
    prueba::ConEspacio c;
    auto& monitor = *c.app.estado<Monitor>();
    auto& tiempo = c.app.tiempo_de_ejecucion();
    despertar_monitor_correo(c.app);
    despertar_monitor_correo(c.app);
    EXPECT_TRUE(monitor.aviso.pendiente());
    // The kept wake-up ends the next wait at once; the second one added nothing.
    EXPECT_EQ(monitor.aviso.esperar_durante(tiempo, std::chrono::seconds(60)), Despertar::senal);
    EXPECT_FALSE(monitor.aviso.pendiente());
    const auto antes = tiempo.temporizadores().pendientes();
    std::thread espera([&] {
        EXPECT_EQ(monitor.aviso.esperar_durante(tiempo, std::chrono::seconds(60)),
                  Despertar::plazo);
    });
    tiempo.temporizadores().esperar_pendientes(antes + 1);
    c.app.reloj_monotono().avanzar(std::chrono::seconds(60));
    espera.join();
}

} // namespace
} // namespace quenlora

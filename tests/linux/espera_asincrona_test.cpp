// The wait for an answer of WebKit: from another thread it gets the answer given on the main
// thread; on the main thread it refuses instead of running the main loop inside itself.

#include "plataforma/linux/espera_asincrona.hpp"

#include <atomic>
#include <thread>

#include <glib.h>
#include <gtest/gtest.h>

namespace quenlora::escritorio {
namespace {

using Respuesta = std::expected<int, std::string>;
using Empezar = std::function<void(std::function<void(Respuesta)>)>;

// Waits from a thread of its own while this (main) thread runs the main loop.
Respuesta esperar_desde_otro_hilo(HiloPrincipalGtk& hilo, Empezar empezar) {
    Respuesta r;
    std::atomic<bool> hecho = false;
    std::thread otro([&] {
        r = esperar_asincrono<int>(hilo, std::move(empezar));
        hecho = true;
        g_main_context_wakeup(nullptr);
    });
    while (!hecho)
        g_main_context_iteration(nullptr, TRUE);
    otro.join();
    return r;
}

TEST(EsperaAsincrona, DesdeOtroHiloLlegaLaRespuestaDadaEnElHiloPrincipal) {
    HiloPrincipalGtk hilo;
    std::thread::id donde;
    // The answer comes from a later turn of the main loop, as WebKit's callbacks do.
    auto r = esperar_desde_otro_hilo(hilo, [&](std::function<void(Respuesta)> al_terminar) {
        donde = std::this_thread::get_id();
        auto* pendiente = new std::function<void(Respuesta)>(std::move(al_terminar));
        g_idle_add(
            [](void* p) -> gboolean {
                auto* f = static_cast<std::function<void(Respuesta)>*>(p);
                (*f)(42);
                delete f;
                return G_SOURCE_REMOVE;
            },
            pendiente);
    });
    EXPECT_EQ(r, Respuesta(42));
    EXPECT_EQ(donde, std::this_thread::get_id());

    // A callback dropped unanswered, or a queue that no longer takes work, ends the wait.
    EXPECT_EQ(esperar_desde_otro_hilo(hilo, [](auto) {}),
              Respuesta(std::unexpect, HiloPrincipalGtk::texto_cerrado));
    hilo.cerrar();
    bool empezada = false;
    EXPECT_EQ(esperar_desde_otro_hilo(hilo, [&](auto) { empezada = true; }),
              Respuesta(std::unexpect, HiloPrincipalGtk::texto_cerrado));
    EXPECT_FALSE(empezada);
}

TEST(EsperaAsincrona, EnElHiloPrincipalNoSeEsperaNiSeEmpieza) {
    HiloPrincipalGtk hilo;
    bool empezada = false;
    // A debug build stops at the assertion; a release build answers an error.
    EXPECT_DEBUG_DEATH(
        {
            auto r = esperar_asincrono<int>(hilo, [&](auto) { empezada = true; });
            EXPECT_EQ(r, Respuesta(std::unexpect, texto_espera_en_hilo_principal));
        },
        "no se puede esperar al navegador desde el hilo principal");
    EXPECT_FALSE(empezada);
}

} // namespace
} // namespace quenlora::escritorio

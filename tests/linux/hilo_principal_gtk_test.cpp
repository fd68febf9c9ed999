// The GTK main thread's queue: work from another thread runs on the main loop, and once the
// queue is closed a waiting caller gets the closing error instead of waiting for ever.

#include "plataforma/linux/hilo_principal_gtk.hpp"

#include <future>
#include <thread>

#include <glib.h>
#include <gtest/gtest.h>

namespace quenlora::escritorio {
namespace {

TEST(HiloPrincipalGtk, LaEsperaCorreEnElBucleYConLaColaCerradaAcabaConUnError) {
    HiloPrincipalGtk hilo;
    // From another thread: the work runs while this thread iterates the main loop.
    auto desde_otro = std::async(
        std::launch::async, [&] { return hilo.ejecutar([&] { return hilo.es_este_hilo(); }); });
    while (desde_otro.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        g_main_context_iteration(nullptr, FALSE);
    EXPECT_EQ(desde_otro.get(), true);
    EXPECT_EQ(hilo.ejecutar([] { return 7; }), 7);

    hilo.cerrar();
    auto tras_cerrar = std::async(std::launch::async, [&] {
        return hilo.ejecutar([]() -> std::expected<int, std::string> { return 7; });
    });
    EXPECT_EQ(tras_cerrar.get(), std::unexpected(std::string(HiloPrincipal::texto_cerrado)));
}

} // namespace
} // namespace quenlora::escritorio

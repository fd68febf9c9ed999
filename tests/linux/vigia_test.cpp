// Tests made to hang and to fail, run only by vigia_test.sh (the discovery leaves them out): they
// show how a broken window test ends.

#include <chrono>
#include <thread>

#include "programa_de_prueba.hpp"

namespace quenlora::prueba {
namespace {

// Holds the main loop for good, as a call that never returns would.
[[gnu::noinline]] void bucle_principal_retenido_por_la_prueba() {
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

TEST(VigiaDeVentana, ElBucleNoVuelve) {
    Usuario usuario;
    usuario.arrancar(recursos::tabla_de_paginas(), [](AplicacionGtk& app) {
        app.en_hilo_principal([] { bucle_principal_retenido_por_la_prueba(); });
        app.salir(0);
    });
}

// A failed assertion in a helper returns from the helper alone.
void rendirse() {
    ASSERT_TRUE(false) << "el guion se rinde aquí";
}

TEST(VigiaDeVentana, UnAssertDelGuionFalla) {
    Usuario usuario;
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [](AplicacionGtk&) {
        rendirse();
        const auto inicio = std::chrono::steady_clock::now();
        EXPECT_FALSE(esperar_que([] { return false; }));
        if (std::chrono::steady_clock::now() - inicio >= limite)
            ADD_FAILURE() << "esperar_que agotó su límite";
    });
    EXPECT_NE(codigo, 0);
}

} // namespace
} // namespace quenlora::prueba

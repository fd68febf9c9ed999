// Platform services that need the display or the session bus, without a whole start-up.

#include <chrono>

#include <gtest/gtest.h>

#include "plataforma/linux/hilo_principal_gtk.hpp"
#include "plataforma/linux/notificaciones_libnotify.hpp"
#include "plataforma/linux/portapapeles_gtk.hpp"
#include "plataforma/linux/shell_gtk.hpp"

namespace quenlora::recursos {
const Tabla& tabla_de_la_interfaz();
const Tabla& tabla_de_paginas();
} // namespace quenlora::recursos

namespace quenlora::escritorio {
namespace {

TEST(PortapapelesGtk, LoQueSeCopiaSeLeeYCambiaElNumeroDeSecuencia) {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    HiloPrincipalGtk hilo;
    PortapapelesGtk portapapeles(hilo);
    const auto antes = portapapeles.numero_de_secuencia();
    ASSERT_TRUE(portapapeles.escribir_texto("añil y 🌿", nullptr));
    EXPECT_EQ(portapapeles.leer_texto(), "añil y 🌿");
    // The display reports the new owner through the main loop.
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (portapapeles.numero_de_secuencia() == antes && std::chrono::steady_clock::now() < fin)
        g_main_context_iteration(nullptr, FALSE);
    EXPECT_NE(portapapeles.numero_de_secuencia(), antes);
    EXPECT_NE(portapapeles.numero_de_secuencia(), 0u);
}

TEST(NotificacionesLibnotify, SinServicioDeAvisosMostrarFallaConUnTexto) {
    // The test bus starts no service, so nobody shows notifications.
    NotificacionesLibnotify avisos;
    auto hecho = avisos.mostrar("Quenlora", "Tienes 3 correos sin leer");
    ASSERT_FALSE(hecho.has_value());
    EXPECT_FALSE(hecho.error().empty());
}

TEST(ShellGtk, ElIconoDeLaAplicacionSaleDeLaMarcaDeLaInterfaz) {
    auto icono = icono_de_la_tabla(recursos::tabla_de_la_interfaz());
    ASSERT_TRUE(icono.has_value());
    EXPECT_EQ(icono->ancho, 32u);
    EXPECT_EQ(icono->alto, 32u);
    EXPECT_EQ(icono->rgba.size(), 32u * 32u * 4u);
    // Test pages carry no brand mark: then there is no icon, and the reason names the mark.
    auto sin_marca = icono_de_la_tabla(recursos::tabla_de_paginas());
    ASSERT_FALSE(sin_marca.has_value());
    EXPECT_NE(sin_marca.error().find("/marca/favicon-32.png"), std::string::npos);
}

} // namespace
} // namespace quenlora::escritorio

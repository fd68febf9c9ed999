// Starts of the program on a real display: later starts handing over to the running one, and
// what a close of the main window does with and without a tray host on the session bus.

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>

#include <unistd.h>

#include "acceso/enlaces.hpp"
#include "bandeja_de_prueba.hpp"
#include "programa_de_prueba.hpp"
#include "servicio_en_el_bus.hpp"

namespace quenlora::prueba {
namespace {

TEST(ShellGtk, OtroArranqueConUnEnlaceLoEntregaYTerminaConCero) {
    Usuario usuario;
    int codigo_del_otro = -1;
    std::mutex m;
    std::vector<Json> recibidos;
    const int codigo = usuario.arrancar(
        recursos::tabla_de_paginas(),
        [&](AplicacionGtk& app) {
            codigo_del_otro = usuario.otro_arranque({"quenlora://abrir/crm"});
            esperar_que([&] {
                std::lock_guard l(m);
                return !recibidos.empty();
            });
            app.salir(0);
        },
        [&](const Json& carga) {
            std::lock_guard l(m);
            recibidos.push_back(carga);
        });

    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(codigo_del_otro, 0);
    EXPECT_EQ(recibidos, std::vector<Json>{Json::array({"quenlora://abrir/crm"})});
}

TEST(ShellGtk, OtroArranqueConDosArgumentosNoEntregaEnlacePeroMuestraLaVentana) {
    Usuario usuario;
    int codigo_del_otro = -1;
    std::expected<bool, std::string> visible = false;
    std::atomic<int> recibidos = 0;
    const int codigo = usuario.arrancar(
        recursos::tabla_de_paginas(),
        [&](AplicacionGtk& app) {
            ASSERT_TRUE(app.ventana("main")->ocultar());
            codigo_del_otro = usuario.otro_arranque({"quenlora://abrir/crm", "otro"});
            // The running instance took the command line before the later start ended, and
            // handles it on the main thread before anything queued after it.
            app.en_hilo_principal_y_esperar([] {});
            visible = app.ventana("main")->esta_visible();
            app.salir(0);
        },
        [&](const Json&) { ++recibidos; });

    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(codigo_del_otro, 0);
    EXPECT_EQ(recibidos, 0);
    EXPECT_EQ(visible, true);
}

TEST(ShellGtk, UnEnlaceDeOtroArranqueLlegaALaPaginaComoEnlacePendiente) {
    Usuario usuario;
    int codigo_del_otro = -1;
    std::expected<bool, std::string> visible = false;
    std::atomic<AplicacionGtk*> en_marcha = nullptr;
    auto anotado = [&](std::string_view texto) {
        return usuario.registro().find(texto) != std::string::npos;
    };
    const int codigo = usuario.arrancar(
        recursos::tabla_de_paginas(),
        [&](AplicacionGtk& app) {
            en_marcha = &app;
            esperar_que([&] { return anotado("[prueba] lista"); });
            // The page does what the interface does: on "abrir-producto" it takes the link.
            ASSERT_TRUE(app.vista("main")->ejecutar_script(R"(
                const p = window.__QUENLORA__;
                const anotar = (texto) => p.invoke('anotar_registro', { origen: 'prueba', texto });
                p.listen('abrir-producto', () => p.invoke('enlace_pendiente', {})
                    .then((e) => anotar('enlace ' + JSON.stringify(e))))
                  .then(() => anotar('escuchando'));)"));
            esperar_que([&] { return anotado("[prueba] escuchando"); });
            ASSERT_TRUE(app.ventana("main")->ocultar());
            codigo_del_otro =
                usuario.otro_arranque({"quenlora://abrir/crm?ruta=%2Fclientes%3Fid%3D7"});
            esperar_que([&] { return anotado("[prueba] enlace"); });
            visible = app.ventana("main")->esta_visible();
            app.salir(0);
        },
        [&](const Json& carga) { atender_enlaces_recibidos(*en_marcha.load(), carga); });

    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(codigo_del_otro, 0);
    EXPECT_EQ(visible, true);
    EXPECT_TRUE(anotado(R"([prueba] enlace {"clave":"crm","ruta":"/clientes?id=7"})"))
        << usuario.registro();
}

TEST(ShellGtk, SinBandejaCerrarLaVentanaPrincipalTerminaConCero) {
    Usuario usuario;
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [](AplicacionGtk& app) {
        ASSERT_TRUE(app.ventana("main")->cerrar());
    });
    EXPECT_EQ(codigo, 0);
}

TEST(ShellGtk, ConBandejaUnClicMuestraLaVentanaCerrarLaOcultaYSalirTermina) {
    Vigilante vigilante;
    Usuario usuario;
    std::expected<bool, std::string> tras_clic = false, tras_cerrar = true;
    std::optional<int> salir;
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        const std::string item = vigilante.registrado();
        ASSERT_FALSE(item.empty());
        auto principal = app.ventana("main");
        ASSERT_TRUE(principal->ocultar());
        GVariant* r = vigilante.llamar(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                                       "Activate", g_variant_new("(ii)", 0, 0));
        ASSERT_NE(r, nullptr);
        g_variant_unref(r);
        app.en_hilo_principal_y_esperar([] {});
        tras_clic = principal->esta_visible();

        // With a tray and no settings file, a close hides the window.
        ASSERT_TRUE(principal->cerrar());
        tras_cerrar = principal->esta_visible();

        salir = vigilante.pulsar(item, "Salir de Quenlora");
    });

    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(tras_clic, true);
    EXPECT_EQ(tras_cerrar, false);
    EXPECT_TRUE(salir.has_value());
}

// Ctrl+C and a desktop's log-out end the program as the tray's "Salir" does: the loop ends as
// for any exit request, the application closes in order, and the code is 0.
TEST(ShellGtk, SigintYSigtermTerminanComoSalirConCero) {
    for (int senal : {SIGINT, SIGTERM}) {
        Usuario usuario;
        const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [senal](AplicacionGtk&) {
            ASSERT_EQ(::kill(::getpid(), senal), 0);
        });
        EXPECT_EQ(codigo, 0) << ::strsignal(senal);
    }
}

} // namespace
} // namespace quenlora::prueba

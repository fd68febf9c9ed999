// The clipboard commands and the calculator window on a real display, in a whole start-up of
// the program. Run on a private X server (tests/con-pantalla.sh).

#include "espacio/calculadora.hpp"
#include "espacio/portapapeles.hpp"
#include "programa_de_prueba.hpp"

namespace quenlora::prueba {
namespace {

// The copied text holds a comma and "€", so the read has to give back the same UTF-8 bytes for the
// equality to hold.
TEST(ShellGtk, LoQueSeCopiaPorLaOrdenSeLeePorElPortapapelesReal) {
    Usuario usuario;
    std::expected<void, ErrorApp> escrito;
    std::expected<std::string, ErrorApp> leido;
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        auto cache = app.estado<CacheDelPortapapeles>();
        escrito = portapapeles_escribir(app, "total: 12,50 €");
        leido = portapapeles_leer(app, *cache);
        app.salir(0);
    });
    EXPECT_EQ(codigo, 0);
    EXPECT_TRUE(escrito.has_value());
    EXPECT_EQ(leido, std::string("total: 12,50 €"));
}

TEST(ShellGtk, LaCalculadoraSeAbreNoBajaDeSuTamanoMinimoYUnCierreLaOculta) {
    Usuario usuario;
    // The old capture is removed first, so the existence check at the end passes only for a file
    // written by this run.
    const auto salida = std::filesystem::path(QUENLORA_SALIDA_PRUEBAS) / "calculadora.png";
    std::filesystem::create_directories(salida.parent_path());
    std::filesystem::remove(salida);
    std::pair<int, int> tamano, encogida;
    bool oculta = false, sigue = false, vuelve = false;
    std::size_t colores = 0;
    const int codigo = usuario.arrancar(recursos::tabla_de_la_interfaz(), [&](AplicacionGtk& app) {
        ASSERT_TRUE(mostrar_calculadora(app, "Calculadora"));
        auto ventana = app.ventana_gtk("calculadora");
        ASSERT_TRUE(ventana);
        // Reads the GTK window size on the main thread, and gives {0, 0} when that call yields
        // nothing.
        auto tamano_de = [&] {
            return app
                .en_hilo_principal_y_esperar([&] {
                    int a = 0, b = 0;
                    gtk_window_get_size(ventana->widget(), &a, &b);
                    return std::pair{a, b};
                })
                .value_or(std::pair{0, 0});
        };
        tamano = tamano_de();
        // Drawn once the calculator page has painted more than its background.
        esperar_que([&] {
            // Captures the window's pixels on the main thread; this is null until the window has a
            // GDK window.
            GdkPixbuf* imagen =
                app.en_hilo_principal_y_esperar([&]() -> GdkPixbuf* {
                       GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(ventana->widget()));
                       if (gdk == nullptr) return nullptr;
                       return gdk_pixbuf_get_from_window(gdk, 0, 0, gdk_window_get_width(gdk),
                                                         gdk_window_get_height(gdk));
                   })
                    .value_or(nullptr);
            if (imagen == nullptr) return false;
            colores = colores_distintos(imagen);
            // Every capture is saved over the last, so the file holds the one that met the colour
            // test or the last tried.
            gdk_pixbuf_save(imagen, salida.c_str(), "png", nullptr, nullptr);
            g_object_unref(imagen);
            return colores >= 16;
        });
        (void)app.en_hilo_principal_y_esperar([&] {
            // 100×100 is below the window's minimum, so the window stops at its minimum: 380×540
            // on opening, 340×480 after this request.
            gtk_window_resize(ventana->widget(), 100, 100);
            return true;
        });
        // The resize takes effect later, so this waits for the size to differ from the opening
        // one.
        esperar_que([&] { return tamano_de() != tamano; });
        encogida = tamano_de();
        (void)ventana->cerrar();
        esperar_que([&] { return ventana->esta_visible() == false; });
        oculta = ventana->esta_visible() == false;
        // The close only hides the window, so the same window object stays registered under
        // "calculadora".
        sigue = app.ventana("calculadora") == ventana;
        ASSERT_TRUE(mostrar_calculadora(app, "Otra"));
        // Showing it again with another title reuses that same hidden window, and it is visible.
        vuelve = ventana->esta_visible() == true && app.ventana("calculadora") == ventana;
        app.salir(0);
    });
    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(tamano, std::pair(380, 540));
    EXPECT_EQ(encogida, std::pair(340, 480));
    EXPECT_GE(colores, 16u) << "la captura está en blanco";
    EXPECT_TRUE(oculta && sigue && vuelve);
    EXPECT_TRUE(std::filesystem::exists(salida));
}

TEST(ShellGtk, LaCalculadoraTieneElTecladoEnSuPaginaNuevaYMostradaDeNuevo) {
    Usuario usuario;
    bool nueva = false, de_nuevo = false, en_principal = false;
    const int codigo = usuario.arrancar(recursos::tabla_de_la_interfaz(), [&](AplicacionGtk& app) {
        // Whether the calculator's document has the keyboard, as its page sees it.
        auto con_teclado = [&] {
            return esperar_que([&] {
                (void)app.vista("calculadora")
                    ->ejecutar_script("document.title = 'foco:' + document.hasFocus()");
                return titulo_de(app, "calculadora") == "foco:true";
            });
        };
        ASSERT_TRUE(mostrar_calculadora(app, "Calculadora"));
        nueva = con_teclado();
        // Hidden by a close, the main window in front, then shown again.
        ASSERT_TRUE(app.ventana("calculadora")->cerrar());
        ASSERT_TRUE(app.ventana("main")->enfocar());
        // With the calculator hidden and the main window focused, the page must first report no
        // focus, so the second check shows the focus came back on being shown again.
        en_principal = esperar_que([&] {
            (void)app.vista("calculadora")
                ->ejecutar_script("document.title = 'foco:' + document.hasFocus()");
            return titulo_de(app, "calculadora") == "foco:false";
        });
        ASSERT_TRUE(mostrar_calculadora(app, "Calculadora"));
        de_nuevo = con_teclado();
        app.salir(0);
    });
    EXPECT_EQ(codigo, 0);
    EXPECT_TRUE(nueva) << "la calculadora nueva no tiene el teclado en su página";
    EXPECT_TRUE(en_principal);
    EXPECT_TRUE(de_nuevo) << "la calculadora mostrada de nuevo no tiene el teclado en su página";
}

} // namespace
} // namespace quenlora::prueba

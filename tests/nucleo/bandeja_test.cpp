/*
 * Tests the tray and the handling of a main-window close against the in-memory application.
 * Translation tables are picked from the locale's first two letters. crear_bandeja builds the tray
 * from that table and the app icon, and fails when a text is missing or the platform refuses. Tray
 * clicks and menu choices then act on the window labelled main or ask the app to exit.
 * atender_cierre_principal, attached to the main window's events, decides on each close whether to
 * hide or to quit.
 */
#include "nucleo/bandeja.hpp"

#include <gtest/gtest.h>

#include "apoyo/app_en_memoria.hpp"
#include "apoyo/carpeta_temporal.hpp"
#include "base/archivo.hpp"
#include "nucleo/ajustes.hpp"

namespace quenlora {
namespace {

using memoria::AplicacionEnMemoria;

// Only lowercase ca and en prefixes select their own tables, whatever follows the first two
// letters. Uppercase codes, other languages, one-letter or empty codes and a missing locale all
// get the default table.
TEST(Bandeja, ElIdiomaSaleDeLasDosPrimerasLetrasSinMayusculas) {
    const struct {
        std::optional<std::string> idioma;
        std::string abrir;
    } casos[] = {
        {"ca", "Obre Quenlora"},
        {"ca-ES", "Obre Quenlora"},
        {"ca-ES-valencia", "Obre Quenlora"},
        {"ca_ES.UTF-8", "Obre Quenlora"},
        {"en-US", "Open Quenlora"},
        {"en-GB", "Open Quenlora"},
        {"CA-ES", "Abrir Quenlora"},
        {"EN", "Abrir Quenlora"},
        {"es-ES", "Abrir Quenlora"},
        {"fr", "Abrir Quenlora"},
        {"fr-FR", "Abrir Quenlora"},
        {"c", "Abrir Quenlora"},
        {"", "Abrir Quenlora"},
        {std::nullopt, "Abrir Quenlora"},
    };
    for (const auto& c : casos) {
        std::optional<std::string_view> idioma;
        if (c.idioma) idioma = *c.idioma;
        // The program's own tables, as start-up passes them.
        Json tabla = cargar_traducciones(idioma, tablas_integradas());
        EXPECT_EQ(tabla["ajustes"]["bandeja"]["abrir"], c.abrir) << c.idioma.value_or("(ninguno)");
    }
}

TEST(Bandeja, LaBandejaLlevaElMenuAbrirYSalirConLosTextosDeLaTabla) {
    AplicacionEnMemoria app;
    // The 8 bytes match 2 by 1 pixels at four bytes each, so the icon converts and the tray image
    // is 2 wide.
    app.fijar_icono(Icono{2, 1, std::vector<std::uint8_t>(8, 255)});
    Json tabla = cargar_traducciones("en-US", prueba::tablas_de_prueba());
    ASSERT_TRUE(crear_bandeja(app, tabla));
    auto d = app.bandeja_en_memoria().creada();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->id, "quenlora");
    EXPECT_EQ(d->descripcion_emergente, "Quenlora");
    ASSERT_EQ(d->menu.size(), 2u);
    EXPECT_EQ(d->menu[0].id, "abrir");
    EXPECT_EQ(d->menu[0].texto, "Open Quenlora");
    EXPECT_EQ(d->menu[1].id, "salir");
    EXPECT_EQ(d->menu[1].texto, "Quit Quenlora");
    EXPECT_TRUE(d->menu[0].habilitado && d->menu[1].habilitado);
    // A left click does not open the menu, which keeps it free to bring the window back, and no
    // title is shown beside the icon.
    EXPECT_FALSE(d->menu_con_clic_izquierdo);
    EXPECT_FALSE(d->titulo);
    ASSERT_TRUE(d->imagen);
    EXPECT_EQ(d->imagen->ancho, 2u);
}

TEST(Bandeja, UnIconoQueNoSeConvierteDejaLaBandejaSinImagen) {
    // Both a missing icon and one whose 3 bytes cannot fill 2 by 2 pixels still produce a tray,
    // only without an image.
    for (std::optional<Icono> icono :
         {std::optional<Icono>{}, std::optional<Icono>(Icono{2, 2, {1, 2, 3}})}) {
        AplicacionEnMemoria app;
        app.fijar_icono(icono);
        ASSERT_TRUE(crear_bandeja(app, cargar_traducciones("es", prueba::tablas_de_prueba())));
        EXPECT_FALSE(app.bandeja_en_memoria().creada()->imagen);
    }
}

TEST(Bandeja, SinTextoOSinBandejaDelSistemaNoQuedaBandeja) {
    AplicacionEnMemoria app;
    // A table lacking salir, or with a non-string salir, gives an error and creates nothing. A
    // platform failure on crear is passed back as the error text.
    EXPECT_FALSE(crear_bandeja(app, Json{{"ajustes", {{"bandeja", {{"abrir", "Abrir"}}}}}}));
    EXPECT_FALSE(
        crear_bandeja(app, Json{{"ajustes", {{"bandeja", {{"abrir", "A"}, {"salir", 1}}}}}}));
    EXPECT_FALSE(app.bandeja_en_memoria().creada());
    app.bandeja_en_memoria().fallos().fallar("crear", "sin área de notificación");
    auto r = crear_bandeja(app, cargar_traducciones("es", prueba::tablas_de_prueba()));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "sin área de notificación");
}

TEST(Bandeja, SoloUnClicIzquierdoSoltadoTraeLaVentanaPrincipal) {
    using T = TipoEventoIcono;
    using B = BotonRaton;
    using S = EstadoBoton;
    const struct {
        EventoIcono evento;
        bool trae;
    } casos[] = {
        {{T::clic, B::izquierdo, S::soltado}, true},
        {{T::clic, B::izquierdo, S::pulsado}, false},
        {{T::clic, B::derecho, S::soltado}, false},
        {{T::clic, B::central, S::soltado}, false},
        {{T::doble_clic, B::izquierdo, S::soltado}, false},
        {{T::entrar, B::izquierdo, S::soltado}, false},
        {{T::mover, B::izquierdo, S::soltado}, false},
        {{T::salir, B::izquierdo, S::soltado}, false},
    };
    // Each case starts from a hidden, minimized main window. Only a released left click restores,
    // shows and focuses it, and no case asks to exit.
    for (const auto& c : casos) {
        AplicacionEnMemoria app;
        auto principal = app.anadir_ventana("main");
        principal->fijar_estado(/*visible=*/false, /*minimizada=*/true, false);
        ASSERT_TRUE(crear_bandeja(app, cargar_traducciones("es", prueba::tablas_de_prueba())));
        app.bandeja_en_memoria().evento_icono(c.evento);
        EXPECT_EQ(principal->visible(), c.trae);
        EXPECT_EQ(principal->enfocada(), c.trae);
        EXPECT_EQ(principal->minimizada(), !c.trae);
        EXPECT_TRUE(app.salidas().empty());
    }
}

TEST(Bandeja, ElMenuAbreOSaleConCodigoCero) {
    AplicacionEnMemoria app;
    auto principal = app.anadir_ventana("main");
    principal->fijar_estado(false, true, false);
    ASSERT_TRUE(crear_bandeja(app, cargar_traducciones("es", prueba::tablas_de_prueba())));
    // An unknown menu id does nothing. abrir restores the window in the order desminimizar,
    // mostrar, enfocar. salir asks for exit with code 0.
    app.bandeja_en_memoria().elegir("otro");
    EXPECT_FALSE(principal->visible());
    app.bandeja_en_memoria().elegir("abrir");
    EXPECT_EQ(principal->bitacora().operaciones(),
              (std::vector<std::string>{"desminimizar", "mostrar", "enfocar"}));
    EXPECT_TRUE(app.salidas().empty());
    app.bandeja_en_memoria().elegir("salir");
    EXPECT_EQ(app.salidas(), std::vector<int>{0});
}

// What a close of the main window does, by tray, setting, full screen and failures.
TEST(Bandeja, ElCierreDeLaVentanaPrincipalOcultaOSale) {
    const struct {
        const char* caso;
        bool bandeja;
        std::optional<bool> cerrar_en_bandeja; // none: no settings file
        bool pantalla_completa;
        const char* fallo; // operation of the main window that fails
        bool ocultada;
    } casos[] = {
        {"sin ajustes y con bandeja", true, std::nullopt, false, nullptr, true},
        {"ajuste verdadero", true, true, false, nullptr, true},
        {"ajuste falso", true, false, false, nullptr, false},
        {"sin bandeja", false, true, false, nullptr, false},
        {"en pantalla completa", true, true, true, nullptr, false},
        {"la consulta falla", true, true, false, "esta_en_pantalla_completa", false},
        {"ocultar falla", true, true, false, "ocultar", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        prueba::CarpetaTemporal carpeta;
        AplicacionEnMemoria app(carpeta.carpetas());
        // Without a settings file, cerrarEnBandeja takes its default of true.
        if (c.cerrar_en_bandeja) {
            Ajustes a;
            a.cerrarEnBandeja = *c.cerrar_en_bandeja;
            ASSERT_TRUE(ajustes_guardar(app.carpetas(), a));
        }
        auto principal = app.anadir_ventana("main");
        auto calculadora = app.anadir_ventana("calculadora");
        principal->fijar_estado(true, false, c.pantalla_completa);
        if (c.fallo) principal->fallos().fallar(c.fallo, "no se pudo");
        // The handler holds a copy of estado, which reaches the app by address, so app must
        // outlive the window's handler.
        EstadoDeCierre estado{&app, principal, c.bandeja};
        principal->al_evento([estado](EventoVentana& e) { atender_cierre_principal(estado, e); });

        // The result tells whether the window is still open, which happens only when the handler
        // hid it instead of quitting.
        bool sigue_abierta = principal->pedir_cierre();

        EXPECT_EQ(sigue_abierta, c.ocultada);
        EXPECT_EQ(!principal->visible(), c.ocultada);
        EXPECT_EQ(app.salidas(), c.ocultada ? std::vector<int>{} : std::vector<int>{0});
        // The calculator goes on every close, whatever happens to the main window.
        EXPECT_TRUE(calculadora->destruida());
        EXPECT_FALSE(app.ventana("calculadora"));
    }
}

// Events other than a close neither destroy the calculator nor ask for exit.
TEST(Bandeja, ElManejadorDeCierreIgnoraLosDemasEventos) {
    AplicacionEnMemoria app;
    auto principal = app.anadir_ventana("main");
    auto calculadora = app.anadir_ventana("calculadora");
    EstadoDeCierre estado{&app, principal, false};
    principal->al_evento([estado](EventoVentana& e) { atender_cierre_principal(estado, e); });
    principal->enviar_evento(TipoEventoVentana::archivo_soltado);
    principal->enviar_evento(TipoEventoVentana::enfocada);
    EXPECT_FALSE(calculadora->destruida());
    EXPECT_TRUE(app.salidas().empty());
}

// With no calculator window, a close with the tray still just hides the main window.
TEST(Bandeja, SinCalculadoraElCierreSigueIgual) {
    prueba::CarpetaTemporal carpeta;
    AplicacionEnMemoria app(carpeta.carpetas());
    auto principal = app.anadir_ventana("main");
    EstadoDeCierre estado{&app, principal, true};
    principal->al_evento([estado](EventoVentana& e) { atender_cierre_principal(estado, e); });
    EXPECT_TRUE(principal->pedir_cierre());
    EXPECT_FALSE(principal->visible());
}

} // namespace
} // namespace quenlora

/*
 * Checks that showing the main window un-minimizes, shows and focuses it, in that order. Each step
 * is attempted even when earlier ones fail, and nothing is done when no window is labelled "main".
 */
#include "nucleo/vista.hpp"

#include <gtest/gtest.h>

#include "apoyo/app_en_memoria.hpp"

namespace quenlora {
namespace {

using memoria::AplicacionEnMemoria;

TEST(Vista, LaVentanaPrincipalVuelveVisibleRestauradaYEnfocada) {
    AplicacionEnMemoria app;
    auto principal = app.anadir_ventana("main");
    // Starts hidden, minimized and unfocused, so all three steps have something to change.
    principal->fijar_estado(/*visible=*/false, /*minimizada=*/true, false);
    mostrar_ventana_principal(app);
    EXPECT_TRUE(principal->visible());
    EXPECT_FALSE(principal->minimizada());
    EXPECT_TRUE(principal->enfocada());
}

TEST(Vista, CadaPasoSeIntentaAunqueFalleElAnterior) {
    AplicacionEnMemoria app;
    auto principal = app.anadir_ventana("main");
    principal->fallos().fallar("desminimizar", "no");
    principal->fallos().fallar("mostrar", "no");
    mostrar_ventana_principal(app);
    // The log keeps the fixed order, and focus still succeeds after both earlier failures.
    EXPECT_EQ(principal->bitacora().operaciones(),
              (std::vector<std::string>{"desminimizar", "mostrar", "enfocar"}));
    EXPECT_TRUE(principal->enfocada());
}

TEST(Vista, SinVentanaPrincipalNoHaceNada) {
    AplicacionEnMemoria app;
    auto otra = app.anadir_ventana("calculadora");
    mostrar_ventana_principal(app);
    EXPECT_TRUE(otra->bitacora().operaciones().empty());
}

} // namespace
} // namespace quenlora

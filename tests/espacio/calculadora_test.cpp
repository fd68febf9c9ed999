#include "espacio/calculadora.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apoyo_espacio.hpp"

namespace quenlora {
namespace {

using prueba::invocar;
using Ops = std::vector<std::string>;

TEST(Calculadora, SeCreaUnaVezYUnCierreSoloLaOculta) {
    prueba::ConEspacio c;
    EXPECT_EQ(invocar(c.app, "mostrar_calculadora", {{"titulo", "Calculadora"}}),
              Resultado(Json(nullptr)));
    auto ventana = c.app.ventana_en_memoria("calculadora");
    ASSERT_TRUE(ventana && ventana->descripcion);
    const auto& d = *ventana->descripcion;
    EXPECT_EQ(d.titulo, "Calculadora");
    EXPECT_EQ(d.pagina, "index.html?utilidad=calculadora");
    EXPECT_EQ((std::vector{d.ancho, d.alto, d.ancho_minimo, d.alto_minimo}),
              (std::vector{380.0, 540.0, 340.0, 480.0}));
    EXPECT_TRUE(d.siempre_encima && d.centrada);
    EXPECT_TRUE(d.al_navegar("quenlora-app://localhost/index.html?utilidad=calculadora"));
    for (const char* fuera : {"https://example.com/", "quenlora-app://localhost.example.com/"})
        EXPECT_FALSE(d.al_navegar(fuera));
    ASSERT_TRUE(c.app.vista("calculadora"));
    // A new window takes the keyboard into its page at once.
    EXPECT_TRUE(ventana->enfocada());
    EXPECT_EQ(c.app.vista_en_memoria("calculadora")->bitacora().operaciones(), Ops{"enfocar"});
    c.app.vista_en_memoria("calculadora")->bitacora().limpiar();

    EXPECT_TRUE(ventana->pedir_cierre());
    EXPECT_FALSE(ventana->visible());
    ventana->fijar_estado(false, true, false);
    ventana->bitacora().limpiar();
    // Another title brings the same window forward, unminimised and focused, with its title.
    EXPECT_EQ(invocar(c.app, "mostrar_calculadora", {{"titulo", "Otra"}}),
              Resultado(Json(nullptr)));
    EXPECT_EQ(c.app.ventana_en_memoria("calculadora"), ventana);
    EXPECT_EQ(ventana->descripcion->titulo, "Calculadora");
    EXPECT_EQ(ventana->bitacora().operaciones(), (Ops{"desminimizar", "mostrar", "enfocar"}));
    EXPECT_TRUE(ventana->visible() && !ventana->minimizada() && ventana->enfocada());
    // And so does a window shown again: the keys go to the page, not only to the window.
    EXPECT_EQ(c.app.vista_en_memoria("calculadora")->bitacora().operaciones(), Ops{"enfocar"});
}

TEST(Calculadora, UnFalloDeLaVentanaSeContestaComoInterno) {
    prueba::ConEspacio c;
    c.app.fallos().fallar("crear_ventana", "sin pantalla");
    EXPECT_EQ(invocar(c.app, "mostrar_calculadora", {{"titulo", "C"}}),
              prueba::error_interno("sin pantalla"));
    c.app.fallos().reparar("crear_ventana");
    ASSERT_EQ(invocar(c.app, "mostrar_calculadora", {{"titulo", "C"}}), Resultado(Json(nullptr)));
    auto ventana = c.app.ventana_en_memoria("calculadora");
    ventana->fallos().fallar("mostrar", "no se deja");
    ventana->bitacora().limpiar();
    EXPECT_EQ(invocar(c.app, "mostrar_calculadora", {{"titulo", "C"}}),
              prueba::error_interno("no se deja"));
    EXPECT_EQ(ventana->bitacora().operaciones(), (Ops{"desminimizar", "mostrar"}));
}

} // namespace
} // namespace quenlora

// The program's own links that a product page follows, through the hooks the program runs with.

#include <gtest/gtest.h>

#include "acceso/enlaces_estado.hpp"
#include "espacio/navegacion.hpp"
#include "plataforma/memoria/aplicacion.hpp"

namespace quenlora {
namespace {

TEST(GanchosDeNavegacion, UnEnlacePropioQueSigueUnaPaginaDeProductoQuedaPendiente) {
    EstadosGestionados estados;
    estados.gestionar(std::make_shared<Productos>());
    estados.gestionar(std::make_shared<Pendiente>());
    memoria::AplicacionEnMemoria app({}, std::move(estados));
    app.anadir_ventana("main");
    ReentradasRecientes reentradas;
    AperturasRecientes aperturas;
    const auto ganchos = ganchos_de_navegacion();
    auto decidir = [&](std::string_view direccion) {
        return app.hilo_principal()
            .ejecutar([&] {
                return decidir_navegacion_producto(
                    app, *app.estado<Productos>(), {reentradas, aperturas}, ganchos,
                    url::analizar(direccion).value(), std::nullopt, "crm",
                    Navegacion{std::string(direccion), true, 1});
            })
            .value();
    };
    auto pendiente = [&] { return app.estado<Pendiente>()->enlace.copia(); };

    // A scan link is a link, but nothing acts on it; a refused one goes nowhere either.
    for (auto direccion :
         {"quenlora://escanear?volver=/caja", "quenlora://abrir/CRM", "quenlora://otro/crm"}) {
        EXPECT_FALSE(decidir(direccion)) << direccion;
        EXPECT_EQ(pendiente(), std::nullopt) << direccion;
    }
    EXPECT_FALSE(decidir("quenlora://abrir/tareas?ruta=%2Fhoy"));
    EXPECT_EQ(pendiente(), (EnlaceAbrir{"tareas", "/hoy"}));
    ASSERT_EQ(app.emisiones().size(), 1u);
    EXPECT_EQ(app.emisiones()[0].evento, "abrir-producto");
    // None of them was handed to the system's browser.
    EXPECT_TRUE(app.abridor_en_memoria().bitacora().operaciones().empty());
}

} // namespace
} // namespace quenlora

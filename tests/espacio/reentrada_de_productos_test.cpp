// The re-entry of a product view and its page loads against the person's real product list,
// the real entry address and the panel double.

#include "espacio/reentrada_de_productos.hpp"

#include <gtest/gtest.h>

#include "acceso/reentrada_estado.hpp"
#include "apoyo_espacio.hpp"
#include "espacio/navegacion.hpp"

namespace quenlora {
namespace {

using namespace std::chrono_literals;

struct Reentrada : ::testing::Test, prueba::ConPanel {
    std::shared_ptr<memoria::VistaWebEnMemoria> vista;

    Reentrada() {
        app.estados().gestionar(std::make_shared<AvisoDeSesion>());
        app.estados().gestionar(std::make_shared<HashPendiente>());
        productos.lista.con([](std::vector<Producto>& lista) {
            lista = {Producto{"crm", "CRM", "https://crm.quenlora.example/", {}, {}}};
        });
        vista = crear_vista_de("crm");
        vista->fijar_direccion("https://crm.quenlora.example/clientes?id=7#/ficha");
    }
    void reentrar(bool admitida) {
        reentrar_en_producto(app, fuente_de_productos(app), "crm", admitida);
    }
    std::vector<std::string> navegaciones() {
        std::vector<std::string> r;
        for (auto& op : vista->bitacora().operaciones())
            if (op.starts_with("navegar ")) r.push_back(op.substr(8));
        return r;
    }
    void cargar(const std::string& direccion, FaseDeCarga fase = FaseDeCarga::terminada) {
        app.hilo_principal().ejecutar([&] {
            al_cargar_producto(app, "crm", "127.0.0.1", EventoCarga{fase, direccion});
        });
    }
    bool cargado() {
        return productos.vistas.con([](EstadoDeVistas& v) { return v.cargados.contains("crm"); });
    }
};

TEST_F(Reentrada, UnTicketNuevoDevuelveLaVistaASuPaginaYLaCargaLeDevuelveElFragmento) {
    panel.responder("POST", "/api/oidc/ticket", prueba::con_cuerpo(200, R"({"ticket":"t-2"})"));
    reentrar(true);
    ASSERT_EQ(navegaciones(),
              std::vector<std::string>{panel.origen() +
                                       "/app/entrar?ticket=t-2&volver=https%3A%2F%2Fcrm."
                                       "quenlora.example%2Fclientes%3Fid%3D7%23%2Fficha"});

    // The panel's entry page is not yet the product's page: nothing is restored or ready.
    vista->bitacora().limpiar();
    cargar(panel.origen() + "/app/entrar?ticket=t-2", FaseDeCarga::empezada);
    cargar(panel.origen() + "/app/entrar?ticket=t-2");
    EXPECT_FALSE(cargado());
    EXPECT_EQ(app.estado<HashPendiente>()->entradas.copia().size(), 1u);

    cargar("https://crm.quenlora.example/clientes?id=7");
    EXPECT_TRUE(cargado());
    EXPECT_EQ(vista->bitacora().operaciones(),
              std::vector<std::string>{R"(ejecutar_script location.hash = "#/ficha";)"});
    EXPECT_TRUE(app.estado<HashPendiente>()->entradas.copia().empty());
}

TEST_F(Reentrada, UnTicketRechazadoTerminaLaSesionConElAvisoDeCaducada) {
    panel.responder("POST", "/api/oidc/ticket", prueba::con_cuerpo(401, ""));
    reentrar(true);
    EXPECT_TRUE(navegaciones().empty());
    EXPECT_EQ(app.estado<AvisoDeSesion>()->aviso.copia(), (Aviso{"caducada", "CRM"}));
    EXPECT_EQ(app.estado<Pendiente>()->enlace.copia(), (EnlaceAbrir{"crm", "/clientes?id=7"}));
    EXPECT_FALSE(app.estado<Sesion>()->acceso.copia());
}

TEST_F(Reentrada, SinPanelLaVistaEntraPorSuPropiaDireccionSinAviso) {
    // A failed ticket request never keeps a product from opening: its own address is used.
    app.sistema_en_memoria().fijar_variable("QUENLORA_PANEL_URL", "https://127.0.0.1:1");
    reentrar(true);
    EXPECT_EQ(navegaciones(),
              std::vector<std::string>{"https://crm.quenlora.example/clientes?id=7#/ficha"});
    EXPECT_FALSE(app.estado<AvisoDeSesion>()->aviso.copia());
    EXPECT_TRUE(app.estado<Sesion>()->acceso.copia());
}

TEST_F(Reentrada, LaPoliticaDeNavegacionLanzaLaReentradaComoTarea) {
    panel.responder("POST", "/api/oidc/ticket", prueba::con_cuerpo(200, R"({"ticket":"t-3"})"));
    ReentradasRecientes reentradas;
    AperturasRecientes aperturas;
    const auto ganchos = ganchos_de_navegacion();
    const bool dejada = app.hilo_principal()
                            .ejecutar([&] {
                                return decidir_navegacion_producto(
                                    app, productos, {reentradas, aperturas}, ganchos,
                                    url::analizar(panel.origen() + "/entrar").value(), std::nullopt,
                                    "crm", Navegacion{panel.origen() + "/entrar", true, 1});
                            })
                            .value();
    EXPECT_FALSE(dejada);
    const auto tope = std::chrono::steady_clock::now() + prueba::limite;
    while (navegaciones().empty() && std::chrono::steady_clock::now() < tope)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(navegaciones().size(), 1u);
    EXPECT_TRUE(navegaciones()[0].starts_with(panel.origen() + "/app/entrar?ticket=t-3&"));
}

} // namespace
} // namespace quenlora

// The re-entry of a product view and its page loads against the person's real product list,
// the real entry address and the panel double.

#include "espacio/reentrada_de_productos.hpp"

#include <gtest/gtest.h>

#include "acceso/llavero.hpp"
#include "acceso/reentrada_estado.hpp"
#include "apoyo_espacio.hpp"
#include "dobles/token_de_prueba.hpp"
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
    // A visit of the view to the panel's "/entrar", counted by the limiter as the policy does.
    std::shared_ptr<ReentradasRecientes> reentradas = std::make_shared<ReentradasRecientes>();
    void rebotar() {
        reentrar_en_producto(app, fuente_de_productos(app), "crm",
                             admitir_reentrada(*reentradas, "crm", app.reloj_monotono().ahora()));
    }
    // The panel's answer to a renewal: an ID token with these claims, "acceso-2" for an hour
    // or for `segundos`, and `refresco` when given.
    static prueba::RespuestaDePrueba
    tokens(const Json& afirmaciones, std::optional<std::string> refresco, int segundos = 3600) {
        Json cuerpo = {{"id_token", prueba::token_de_identidad_sin_firmar(afirmaciones)},
                       {"access_token", "acceso-2"},
                       {"expires_in", segundos}};
        if (refresco) cuerpo["refresh_token"] = *refresco;
        return prueba::con_cuerpo(200, json::compacto(cuerpo));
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

// The panel failing once in each of the ways an outage does.
struct Caida {
    const char* nombre;
    std::function<void(Reentrada&)> caer;
    const char* tipo; // the error kind the cover hears
};

const Caida caidas[] = {
    {"500",
     [](Reentrada& r) {
         r.panel.encolar("POST", "/api/oidc/ticket", prueba::con_cuerpo(500, "roto"));
     },
     "panel"},
    {"conexión rechazada",
     [](Reentrada& r) {
         r.app.sistema_en_memoria().fijar_variable("QUENLORA_PANEL_URL", "https://127.0.0.1:1");
     },
     "red"},
    {"cuerpo truncado",
     [](Reentrada& r) {
         auto cortada = prueba::con_cuerpo(200, R"({"ticket":"t-cortado"})");
         cortada.cortar_tras = 4;
         r.panel.encolar("POST", "/api/oidc/ticket", cortada);
     },
     "red"},
};

TEST_F(Reentrada, UnPanelCaidoNoCierraLaSesionNiCuentaComoRebote) {
    panel.responder("POST", "/api/oidc/ticket", prueba::con_cuerpo(200, R"({"ticket":"t-4"})"));
    app.estados().gestionar(reentradas);
    (void)app.credenciales_en_memoria().guardar(servicio_del_llavero, entrada_refresco,
                                                "refresco-1", Desbloqueo::preguntando);
    for (const auto& caida : caidas) {
        SCOPED_TRACE(caida.nombre);
        const std::string panel_sano = panel.origen();
        // More bounces than the limit admits, all within one minute on the runtime's clock.
        for (int vez = 0; vez < 4; ++vez) {
            caida.caer(*this);
            vista->bitacora().limpiar();
            rebotar();
            // The view does not go back to the product, which would only send it to the panel
            // again: it gives way to the cover, which says why.
            EXPECT_TRUE(navegaciones().empty());
            EXPECT_FALSE(vista->visible());
            auto emisiones = app.emisiones();
            ASSERT_FALSE(emisiones.empty());
            EXPECT_EQ(emisiones.back().evento, "producto-interrumpido");
            EXPECT_EQ(emisiones.back().carga, Json({{"clave", "crm"},
                                                    {"motivo", "entrada"},
                                                    {"recarga", false},
                                                    {"tipo", caida.tipo}}));
            app.sistema_en_memoria().fijar_variable("QUENLORA_PANEL_URL", panel_sano);
        }
        EXPECT_FALSE(app.estado<AvisoDeSesion>()->aviso.copia());
        EXPECT_TRUE(app.estado<Sesion>()->acceso.copia());
        EXPECT_EQ(app.credenciales_en_memoria().leer(servicio_del_llavero, entrada_refresco,
                                                     Desbloqueo::preguntando),
                  (std::expected<std::optional<std::string>, std::string>("refresco-1")));
        EXPECT_TRUE(productos.esta_fallido("crm"));

        // Once the panel answers, the re-entry goes through with a fresh ticket.
        vista->bitacora().limpiar();
        rebotar();
        ASSERT_EQ(navegaciones().size(), 1u);
        EXPECT_TRUE(navegaciones()[0].starts_with(panel.origen() + "/app/entrar?ticket=t-4&"));
        reentradas->tiempos.con([](auto& t) { t.clear(); });
    }
}

TEST_F(Reentrada, LaCubiertaOyeSiElPanelRechazoElTicketOSiElRelojEstaMal) {
    panel.responder("POST", "/api/oidc/ticket", prueba::con_cuerpo(200, R"({"ticket":"t-6"})"));
    auto reentrar_y_oir = [&] {
        vista->bitacora().limpiar();
        reentrar(true);
        EXPECT_TRUE(navegaciones().empty());
        EXPECT_FALSE(vista->visible());
        // The session stays whatever the cause.
        EXPECT_TRUE(app.estado<Sesion>()->acceso.copia());
        EXPECT_FALSE(app.estado<AvisoDeSesion>()->aviso.copia());
        auto emisiones = app.emisiones();
        EXPECT_EQ(emisiones.empty() ? "" : emisiones.back().evento, "producto-interrumpido");
        return emisiones.empty() ? Json() : emisiones.back().carga;
    };
    const struct {
        int estado;
        const char* motivo;
    } casos[] = {{403, "rechazo"}, {404, "rechazo"}, {400, "rechazo"},
                 {429, "entrada"}, {408, "entrada"}, {503, "entrada"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.estado);
        panel.encolar("POST", "/api/oidc/ticket", prueba::con_cuerpo(caso.estado, ""));
        EXPECT_EQ(reentrar_y_oir(), Json({{"clave", "crm"},
                                          {"motivo", caso.motivo},
                                          {"recarga", false},
                                          {"tipo", "panel"}}));
    }

    // The access token ran out, and the renewal's tokens are two hours from this clock.
    app.reloj_de_pared().fijar(std::chrono::system_clock::time_point(1'000'000s));
    const Json afirmaciones = {{"aud", "quenlora-app"},
                               {"iat", 1'000'000 - 7200},
                               {"exp", 1'000'000 - 7200 + 45},
                               {"email", "ana@example.com"},
                               {"name", "Ana"}};
    panel.encolar("POST", "/api/oidc/token", tokens(afirmaciones, std::nullopt, 45));
    (void)app.credenciales_en_memoria().guardar(servicio_del_llavero, entrada_refresco,
                                                "refresco-1", Desbloqueo::preguntando);
    app.estado<Sesion>()->acceso.con(
        [](std::optional<Acceso>& a) { a->caduca = RelojMonotono::Instante::min(); });
    EXPECT_EQ(
        reentrar_y_oir(),
        Json({{"clave", "crm"}, {"motivo", "entrada"}, {"recarga", false}, {"tipo", "reloj"}}));
}

TEST_F(Reentrada, SoloLosRebotesQueElPanelContestoLlevanAlAvisoDeReentrada) {
    panel.responder("POST", "/api/oidc/ticket", prueba::con_cuerpo(200, R"({"ticket":"t-5"})"));
    app.estados().gestionar(reentradas);
    rebotar();
    panel.encolar("POST", "/api/oidc/ticket", prueba::con_cuerpo(502, ""));
    rebotar();
    rebotar();
    EXPECT_TRUE(app.estado<Sesion>()->acceso.copia());
    // The third bounce the panel answered within the minute is one too many.
    rebotar();
    EXPECT_EQ(app.estado<AvisoDeSesion>()->aviso.copia(), (Aviso{"reentrada", "CRM"}));
    EXPECT_FALSE(app.estado<Sesion>()->acceso.copia());
}

// A page that keeps sending its view to "/entrar" while the panel refuses the access token in
// memory and then fails the ticket asked with the renewed one.
TEST_F(Reentrada, LosRebotesQueRenovaronCuentanYNoCompranUnaRenovacionCadaUno) {
    app.estados().gestionar(reentradas);
    (void)app.credenciales_en_memoria().guardar(servicio_del_llavero, entrada_refresco,
                                                "refresco-1", Desbloqueo::preguntando);
    const Json afirmaciones = {{"aud", "quenlora-app"},
                               {"exp", 4102444800},
                               {"email", "ana@example.com"},
                               {"name", "Ana"}};
    panel.responder("POST", "/api/oidc/token", tokens(afirmaciones, "refresco-2"));
    for (int vez = 0; vez < 10; ++vez) {
        panel.encolar("POST", "/api/oidc/ticket", prueba::con_cuerpo(401, ""));
        panel.encolar("POST", "/api/oidc/ticket", prueba::con_cuerpo(502, ""));
        app.reloj_monotono().avanzar(1s);
        rebotar();
    }
    std::size_t renovaciones = 0;
    for (const auto& p : panel.peticiones())
        renovaciones += p.ruta == "/api/oidc/token" ? 1 : 0;
    // The first renewal did not bring the ticket: the next bounce's 401 renews nothing.
    EXPECT_EQ(renovaciones, 1u);
    // The bounce past the limit ends the session as any bounce too many does.
    EXPECT_EQ(app.estado<AvisoDeSesion>()->aviso.copia(), (Aviso{"reentrada", "CRM"}));
    EXPECT_FALSE(app.estado<Sesion>()->acceso.copia());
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

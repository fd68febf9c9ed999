#include "espacio/navegacion.hpp"

#include <thread>

#include <gtest/gtest.h>

#include "apoyo/esperas.hpp"
#include "espacio/apertura.hpp"
#include "plataforma/memoria/aplicacion.hpp"

namespace quenlora {
namespace {

using memoria::AplicacionEnMemoria;
using namespace std::chrono_literals;

url::Url u(std::string_view texto) {
    auto r = url::analizar(texto);
    EXPECT_TRUE(r.has_value()) << texto;
    return r.value_or(url::Url{});
}

// The link reader stands in for the one of deep links: "abrir" with a key, or "escanear".
bool enlace_de_prueba(const url::Url& d) {
    return (d.nombre_host() == "abrir" && d.ruta() == "/crm") || d.nombre_host() == "escanear";
}

TEST(ClasificarUrl, CadaEsquemaYHostVaASuClase) {
    const std::set<std::string> hosts{"app.ejemplo-cliente.com", "panel.quenlora.example"};
    const struct {
        std::string_view direccion;
        ClaseDeUrl clase;
    } casos[] = {
        {"https://app.ejemplo-cliente.com/x", ClaseDeUrl::Dentro},
        {"http://app.ejemplo-cliente.com/x", ClaseDeUrl::Rechazada},
        {"https://APP.Ejemplo-Cliente.COM/x", ClaseDeUrl::Dentro},
        {"https://app.ejemplo-cliente.com:8443/x", ClaseDeUrl::Dentro},
        {"https://quenlora.example/", ClaseDeUrl::Dentro},
        {"https://a.b.quenlora.example/", ClaseDeUrl::Dentro},
        {"https://falsoquenlora.example/", ClaseDeUrl::Fuera},
        {"https://quenlora.example.otro.com/", ClaseDeUrl::Fuera},
        {"https://otro.com/", ClaseDeUrl::Fuera},
        {"mailto:alguien@otro.com", ClaseDeUrl::Fuera},
        {"tel:+34900000000", ClaseDeUrl::Fuera},
        {"quenlora://abrir/crm", ClaseDeUrl::Enlace},
        {"quenlora://escanear?c=1", ClaseDeUrl::Enlace},
        {"quenlora://otro/crm", ClaseDeUrl::Rechazada},
        {"ftp://app.ejemplo-cliente.com/", ClaseDeUrl::Rechazada},
        {"data:text/html,hola", ClaseDeUrl::Rechazada},
        {"javascript:alert(1)", ClaseDeUrl::Rechazada},
    };
    for (const auto& c : casos)
        EXPECT_EQ(clasificar_url(u(c.direccion), hosts, &enlace_de_prueba), c.clase) << c.direccion;
    // No link reader: a link of the own scheme goes nowhere.
    EXPECT_EQ(clasificar_url(u("quenlora://abrir/crm"), hosts, {}), ClaseDeUrl::Rechazada);
}

TEST(ComprobarBajaPedida, SoloElParPedidaIgualAUno) {
    EXPECT_TRUE(comprobar_baja_pedida(u("https://p.example/eliminar-cuenta?pedida=1")));
    EXPECT_TRUE(comprobar_baja_pedida(u("https://p.example/eliminar-cuenta?a=2&pedida=%31")));
    for (auto texto : {"https://p.example/eliminar-cuenta", "https://p.example/e?pedida=01",
                       "https://p.example/e?pedida=si", "https://p.example/e?Pedida=1",
                       "https://p.example/e?pedida=1+"})
        EXPECT_FALSE(comprobar_baja_pedida(u(texto))) << texto;
}

TEST(AdmitirReentrada, DosPorVentanaDeSesentaSegundosPorClave) {
    ReentradasRecientes r;
    const RelojMonotono::Instante t0{std::chrono::hours(1)};
    EXPECT_TRUE(admitir_reentrada(r, "crm", t0));
    EXPECT_TRUE(admitir_reentrada(r, "crm", t0 + 10s));
    EXPECT_FALSE(admitir_reentrada(r, "crm", t0 + 20s));
    EXPECT_TRUE(admitir_reentrada(r, "tareas", t0 + 20s)); // counted under its own key
    // 59 seconds and a fraction is still recent; a refusal does not extend the window.
    EXPECT_FALSE(admitir_reentrada(r, "crm", t0 + 59s + 999ms));
    EXPECT_TRUE(admitir_reentrada(r, "crm", t0 + 60s));
    EXPECT_FALSE(admitir_reentrada(r, "crm", t0 + 69s));
    EXPECT_TRUE(admitir_reentrada(r, "crm", t0 + 70s));
}

// The policy on the in-memory application: the hooks record what they were handed.
struct ConPolitica {
    AplicacionEnMemoria app{{}, [] {
                                EstadosGestionados e;
                                e.gestionar(std::make_shared<Productos>());
                                return e;
                            }()};
    std::shared_ptr<Productos> productos = app.estado<Productos>();
    ReentradasRecientes reentradas;
    AperturasRecientes aperturas;
    std::vector<std::string> hechos;
    GanchosDeNavegacion ganchos;

    ConPolitica() {
        ganchos.es_enlace = &enlace_de_prueba;
        ganchos.atender_enlace = [this](Aplicacion&, const url::Url& d) {
            hechos.push_back("enlace " + d.href());
        };
        ganchos.reentrar = [this](Aplicacion&, const std::string& clave, bool admitida) {
            hechos.push_back("reentrar " + clave + (admitida ? " admitida" : " rechazada"));
        };
        productos->vistas.con([](EstadoDeVistas& v) {
            v.hosts = {"app.ejemplo-cliente.com", "panel.quenlora.example"};
            v.activo = "crm";
        });
        auto principal = app.anadir_ventana("main");
        for (std::string clave : {"crm", "cuenta-eliminar"}) {
            DescripcionVista d;
            d.etiqueta = "producto-" + clave;
            EXPECT_TRUE(app.crear_vista(*principal, d));
        }
    }

    // The person's input that the navigation follows; each test moves it as a person clicks.
    std::uint32_t gesto = 1;

    bool decidir(std::string_view direccion, std::string clave = "crm",
                 std::optional<std::string> destino = std::nullopt, bool por_la_persona = true) {
        return decidir_navegacion_producto(
            app, *productos, {reentradas, aperturas}, ganchos, u(direccion), destino, clave,
            Navegacion{std::string(direccion), por_la_persona, por_la_persona ? gesto : 0});
    }
    std::vector<std::string> abiertas() {
        return app.abridor_en_memoria().bitacora().operaciones();
    }
};

TEST(DecidirNavegacionProducto, CadaClaseTieneSuEfectoYSuRespuesta) {
    ConPolitica p;
    EXPECT_TRUE(p.decidir("https://app.ejemplo-cliente.com/informes"));
    EXPECT_FALSE(p.decidir("http://app.ejemplo-cliente.com/informes"));
    EXPECT_FALSE(p.decidir("mailto:alguien@otro.com"));
    EXPECT_FALSE(p.decidir("https://otro.com/a?b=1"));
    EXPECT_FALSE(p.decidir("quenlora://abrir/crm"));
    EXPECT_FALSE(p.decidir("quenlora://nada/crm"));
    EXPECT_EQ(p.abiertas(), (std::vector<std::string>{"abrir_direccion mailto:alguien@otro.com",
                                                      "abrir_direccion https://otro.com/a?b=1"}));
    EXPECT_EQ(p.hechos, (std::vector<std::string>{"enlace quenlora://abrir/crm"}));
    // The panel's pages other than the two special ones load like any allowed page.
    EXPECT_TRUE(p.decidir("https://panel.quenlora.example/entrarx"));
    EXPECT_TRUE(p.decidir("https://panel.quenlora.example/eliminar-cuenta?pedida=1"));
}

// A page's script cannot launch programs on its own, nor many in a burst, nor hand the mail
// program more than a message's recipients, subject and text.
TEST(DecidirNavegacionProducto, SoloLaPersonaAbreFueraYPocasVecesPorSegundo) {
    ConPolitica p;
    EXPECT_FALSE(p.decidir("https://otro.com/sin-clic", "crm", std::nullopt, false));
    EXPECT_FALSE(p.decidir("tel:+34900000000", "crm", "crm", false));
    EXPECT_EQ(p.abiertas(), std::vector<std::string>{});
    for (int i = 0; i < 10; ++i) {
        ++p.gesto;
        EXPECT_FALSE(p.decidir("https://otro.com/" + std::to_string(i)));
    }
    EXPECT_FALSE(p.decidir("https://otro.com/otra-vista", "cuenta-eliminar"));
    EXPECT_EQ(p.abiertas(),
              (std::vector<std::string>{"abrir_direccion https://otro.com/0",
                                        "abrir_direccion https://otro.com/1",
                                        "abrir_direccion https://otro.com/2",
                                        "abrir_direccion https://otro.com/otra-vista"}));
    p.app.reloj_monotono().avanzar(1s);
    ++p.gesto;
    EXPECT_FALSE(p.decidir("mailto:a@b.example,c@d.example?subject=Hola%20y&Attach=/home/x/.ssh/"
                           "id_rsa&body=l%C3%ADnea+1&%61ttach=/etc/shadow&cc=e@f.example&bcc="
                           "espia@g.example&to=h@i.example#x"));
    EXPECT_EQ(p.abiertas().back(),
              "abrir_direccion mailto:a@b.example,c@d.example?subject=Hola%20y&body=l%C3%ADnea+1&"
              "cc=e@f.example&to=h@i.example");
}

// Openings counted on the clock and per input of the person: three in one second are taken and
// a fourth refused, a later second takes three again, and one click never yields more than
// three however long its page keeps turning it into navigations.
TEST(DecidirNavegacionProducto, TresAperturasPorSegundoYPorGestoDeLaPersona) {
    struct Paso {
        std::chrono::milliseconds antes; // the clock moves by this first
        std::uint32_t gesto;
        bool abre;
    };
    const std::vector<Paso> pasos = {
        {0ms, 1, true},    {0ms, 2, true}, {0ms, 3, true},
        {999ms, 4, false},                                 // the fourth within the second
        {1ms, 4, true},    {0ms, 5, true}, {0ms, 6, true}, // a later second
        {1s, 7, true},     {2s, 7, true},  {2s, 7, true},  // one click, slowly
        {2s, 7, false},    {5s, 7, false},                 // ...never a fourth
        {0ms, 8, true},    {0ms, 8, true}, {0ms, 8, true}, // the next click
    };
    ConPolitica p;
    for (std::size_t i = 0; i < pasos.size(); ++i) {
        p.app.reloj_monotono().avanzar(pasos[i].antes);
        p.gesto = pasos[i].gesto;
        const auto antes = p.abiertas().size();
        EXPECT_FALSE(p.decidir("https://otro.com/" + std::to_string(i)));
        EXPECT_EQ(p.abiertas().size() - antes, pasos[i].abre ? 1u : 0u) << "paso " << i;
    }
}

// A link of the program does what the person would do in it: only the person starts one, as
// an outside address, and a burst of them goes no further than a burst of outside addresses.
TEST(DecidirNavegacionProducto, UnEnlaceDelProgramaSoloLoSigueLaPersona) {
    ConPolitica p;
    EXPECT_FALSE(p.decidir("quenlora://abrir/crm", "crm", std::nullopt, false));
    EXPECT_FALSE(p.decidir("quenlora://abrir/crm", "crm", "crm", false));
    EXPECT_EQ(p.hechos, std::vector<std::string>{});
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(p.decidir("quenlora://abrir/crm"));
    EXPECT_FALSE(p.hechos.empty());
    EXPECT_LE(p.hechos.size(), aperturas_por_ventana);
}

TEST(DecidirNavegacionProducto, UnaVentanaNuevaPermitidaCargaEnLaPropiaVista) {
    ConPolitica p;
    EXPECT_FALSE(p.decidir("https://app.ejemplo-cliente.com/otra", "crm", "crm"));
    EXPECT_FALSE(p.decidir("https://otro.com/", "crm", "crm"));
    EXPECT_FALSE(p.decidir("https://app.ejemplo-cliente.com/x", "tareas", "tareas")); // no view
    EXPECT_EQ(p.app.vista_en_memoria("producto-crm")->bitacora().operaciones(),
              (std::vector<std::string>{"navegar https://app.ejemplo-cliente.com/otra"}));
    EXPECT_EQ(p.abiertas(), (std::vector<std::string>{"abrir_direccion https://otro.com/"}));
}

TEST(DecidirNavegacionProducto, ElEntrarDelPanelReentraDosVecesPorMinuto) {
    ConPolitica p;
    for (auto direccion :
         {"https://panel.quenlora.example/entrar", "https://panel.quenlora.example:443/entrar/x",
          "https://PANEL.quenlora.example/entrar?volver=1"})
        EXPECT_FALSE(p.decidir(direccion)) << direccion;
    // Not the panel's origin: another port, or http.
    EXPECT_TRUE(p.decidir("https://app.ejemplo-cliente.com/entrar"));
    EXPECT_TRUE(p.decidir("https://panel.quenlora.example:8443/entrar"));
    EXPECT_FALSE(p.decidir("http://panel.quenlora.example/entrar"));
    p.app.reloj_monotono().avanzar(60s);
    EXPECT_FALSE(p.decidir("https://panel.quenlora.example/entrar", "cuenta-eliminar"));
    EXPECT_FALSE(p.decidir("https://panel.quenlora.example/entrar"));
    EXPECT_EQ(p.hechos, (std::vector<std::string>{"reentrar crm admitida", "reentrar crm admitida",
                                                  "reentrar crm rechazada",
                                                  "reentrar cuenta-eliminar admitida",
                                                  "reentrar crm admitida"}));
}

// A product view asks before any request exactly where the policy re-enters, so that no way of
// going there (a link, a form, the page's own script) sends the view's request to the panel.
TEST(DecidirNavegacionProducto, LaVistaNoPideNadaDondeLaPoliticaReentra) {
    ConPolitica p;
    DescripcionVista d;
    poner_manejadores(p.app, d, "crm", p.ganchos);
    ASSERT_TRUE(d.decidir_antes_de_pedir);
    for (std::string direccion :
         {"https://panel.quenlora.example/entrar", "https://panel.quenlora.example:443/entrar/x",
          "https://PANEL.quenlora.example/entrar?volver=1#f",
          "https://panel.quenlora.example/entrar", "https://panel.quenlora.example/entrar",
          "https://panel.quenlora.example/entrarx",
          "https://panel.quenlora.example/app/entrar?ticket=t",
          "https://panel.quenlora.example:8443/entrar", "http://panel.quenlora.example/entrar",
          "https://app.ejemplo-cliente.com/entrar", "entrar"}) {
        const std::size_t antes = p.hechos.size();
        (void)d.al_navegar(Navegacion{direccion, false, 0});
        EXPECT_EQ(d.decidir_antes_de_pedir(direccion), p.hechos.size() > antes) << direccion;
    }
}

TEST(DecidirNavegacionProducto, LaBajaTerminadaCierraLaSesionSoloDesdeSuVista) {
    ConPolitica p;
    const std::string baja = "https://panel.quenlora.example/eliminar-cuenta?pedida=1";
    // The deletion view while another product is active, and another view while the deletion
    // one is active, both load the page.
    EXPECT_TRUE(p.decidir(baja, "cuenta-eliminar"));
    p.productos->vistas.con([](EstadoDeVistas& v) { v.activo = "cuenta-eliminar"; });
    EXPECT_TRUE(p.decidir(baja, "crm"));
    EXPECT_TRUE(p.decidir(baja + "0", "cuenta-eliminar"));
    EXPECT_TRUE(p.app.emisiones().empty());
    EXPECT_FALSE(p.decidir(baja, "cuenta-eliminar"));
    const auto fin = std::chrono::steady_clock::now() + prueba::limite;
    while (p.app.emisiones().empty() && std::chrono::steady_clock::now() < fin)
        std::this_thread::sleep_for(5ms);
    ASSERT_EQ(p.app.emisiones().size(), 1u);
    EXPECT_EQ(p.app.emisiones()[0].evento, "cuenta-eliminada");
}

} // namespace
} // namespace quenlora

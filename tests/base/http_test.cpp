/*
 * Runs ClienteHttp against local test servers whose certificates come from a test authority, and
 * checks both what the client returns and what the servers record. The Http fixture builds clients
 * that trust that authority and see an empty environment, unless a test supplies its own options.
 * Servers are told what to answer per method and path. A reply can be sent with a length, in
 * chunks or until the connection closes, and it can be cut, delayed or held back. A test that
 * holds a reply back calls liberar so the server can finish. The recorded requests let tests check
 * header names and their order, the target, the query and the decoded form.
 */
#include "base/http.hpp"

#include <future>
#include <latch>
#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "apoyo/esperas.hpp"
#include "dobles/autoridad_de_prueba.hpp"
#include "dobles/servidor_de_prueba.hpp"

namespace quenlora {
namespace {

using namespace std::chrono_literals;
using prueba::Entrega;
using prueba::RespuestaDePrueba;
using prueba::Retencion;
using prueba::ServidorDePrueba;

// std::less<> lets find take the string_view directly, and a name that is not in the map reads as
// unset.
Entorno entorno_de(std::map<std::string, std::string, std::less<>> variables) {
    return [variables = std::move(variables)](std::string_view n) -> std::optional<std::string> {
        auto v = variables.find(n);
        if (v == variables.end()) return std::nullopt;
        return v->second;
    };
}

RespuestaDePrueba con_cuerpo(std::string cuerpo, Entrega entrega = Entrega::con_longitud) {
    RespuestaDePrueba r;
    r.cuerpo = std::move(cuerpo);
    r.entrega = entrega;
    return r;
}

OpcionesClienteHttp con_espera(std::chrono::milliseconds espera) {
    OpcionesClienteHttp op;
    op.espera_total = espera;
    return op;
}

RespuestaDePrueba redireccion(std::string destino) {
    RespuestaDePrueba r;
    r.estado = 302;
    r.cabeceras = {{"Location", std::move(destino)}};
    return r;
}

// The names are kept in the order received, so the checks cover both the set of headers and their
// order.
std::vector<std::string> nombres(const prueba::PeticionRecibida& p) {
    std::vector<std::string> n;
    for (const auto& [nombre, valor] : p.cabeceras)
        n.push_back(nombre);
    return n;
}

// autoridad must be declared before panel, because members are built in declaration order and
// panel is built from it.
class Http : public ::testing::Test {
  protected:
    // Only options the caller left unset are filled.
    ClienteHttp cliente(OpcionesClienteHttp opciones = {}) {
        // Without these roots the system store would reject the test certificate, as the
        // certificate test below shows.
        if (!opciones.raices_pem) opciones.raices_pem = autoridad.certificado_pem();
        // The empty environment stops the process's own proxy variables from rerouting requests.
        if (!opciones.entorno) opciones.entorno = entorno_de({});
        auto c = ClienteHttp::crear(std::move(opciones));
        EXPECT_TRUE(c.has_value());
        return *c;
    }

    static PeticionHttp get(std::string url) {
        PeticionHttp p;
        p.url = std::move(url);
        return p;
    }

    prueba::AutoridadDePrueba autoridad;
    ServidorDePrueba panel{autoridad};
};

TEST_F(Http, EnviaSoloLasCabecerasDelLlamadorYLasQueHttpExige) {
    panel.responder("POST", "/api/oidc/token", con_cuerpo(R"({"ok":true})"));
    panel.responder("GET", "/api/oidc/productos", con_cuerpo("[]"));
    auto c = cliente();

    PeticionHttp post;
    post.metodo = MetodoHttp::post;
    post.url = panel.origen() + "/api/oidc/token";
    post.cabeceras = {{"Content-Type", "application/x-www-form-urlencoded"}};
    // The form decoding at the server turns "%2B" into '+' and '+' into a space, so "a%2Bb+c"
    // arrives as "a+b c".
    post.cuerpo = "grant_type=authorization_code&code=a%2Bb+c&redirect_uri=http%3A%2F%2F127.0.0.1"
                  "%3A4%2Fcallback&code_verifier=";
    auto r = c.enviar(post);
    ASSERT_TRUE(r.has_value()) << r.error().texto;
    EXPECT_EQ(r->estado(), 200);
    EXPECT_EQ(r->leer_todo().value(), R"({"ok":true})");

    PeticionHttp con_token = get(panel.origen() + "/api/oidc/productos?x=1");
    con_token.cabeceras = {{"Authorization", "Bearer abc"}};
    ASSERT_TRUE(c.enviar(con_token).has_value());

    auto recibidas = panel.peticiones();
    ASSERT_EQ(recibidas.size(), 2u);
    EXPECT_EQ(recibidas[0].metodo, "POST");
    EXPECT_EQ(recibidas[0].ruta, "/api/oidc/token");
    EXPECT_EQ(recibidas[0].cuerpo, post.cuerpo);
    EXPECT_EQ(recibidas[0].formulario,
              (prueba::Pares{{"grant_type", "authorization_code"},
                             {"code", "a+b c"},
                             {"redirect_uri", "http://127.0.0.1:4/callback"},
                             {"code_verifier", ""}}));
    // No User-Agent, Accept, Accept-Encoding or Expect of the client's own.
    EXPECT_EQ(nombres(recibidas[0]),
              (std::vector<std::string>{"Host", "Content-Type", "Content-Length"}));
    EXPECT_EQ(recibidas[1].metodo, "GET");
    // destino keeps the query string, while ruta is the path alone.
    EXPECT_EQ(recibidas[1].destino, "/api/oidc/productos?x=1");
    EXPECT_EQ(recibidas[1].consulta, "x=1");
    EXPECT_EQ(nombres(recibidas[1]), (std::vector<std::string>{"Host", "Authorization"}));
}

// libcurl adds a form Content-Type to POST bodies by default, and the client must not let it
// through.
TEST_F(Http, PostSinTipoDeContenidoNoLlevaElDeLibcurl) {
    auto c = cliente();
    PeticionHttp p;
    p.metodo = MetodoHttp::post;
    p.url = panel.origen() + "/x";
    p.cuerpo = "a=1";
    ASSERT_TRUE(c.enviar(p).has_value());
    auto recibida = panel.peticiones().at(0);
    EXPECT_FALSE(recibida.cabecera("Content-Type"));
    EXPECT_TRUE(recibida.formulario.empty());
    EXPECT_EQ(recibida.cuerpo, "a=1");
}

// A CR LF in the value would start a second header line, so the request has to be refused before
// any connection is made.
TEST_F(Http, CabeceraConSaltoDeLineaSeRechazaSinEnviarNada) {
    auto c = cliente();
    PeticionHttp p = get(panel.origen() + "/x");
    p.cabeceras = {{"Cookie", "a=1\r\nX-Inyectada: si"}};
    EXPECT_FALSE(c.enviar(p).has_value());
    EXPECT_TRUE(panel.peticiones().empty());
}

// Neither store trusts otra. The handshake fails before any request is sent, and the failure must
// not be reported as a timeout.
TEST_F(Http, ServidorConCertificadoDeOtraAutoridadFalla) {
    prueba::AutoridadDePrueba otra;
    ServidorDePrueba ajeno{otra};
    ajeno.responder("GET", "/", con_cuerpo("no"));
    struct {
        const char* caso;
        std::optional<std::string> raices;
    } casos[] = {
        {"confía en otra autoridad", autoridad.certificado_pem()},
        {"almacén del sistema", std::nullopt},
    };
    for (const auto& caso : casos) {
        OpcionesClienteHttp op;
        op.raices_pem = caso.raices;
        op.entorno = entorno_de({});
        auto c = ClienteHttp::crear(std::move(op)).value();
        auto r = c.enviar(get(ajeno.origen() + "/"));
        ASSERT_FALSE(r.has_value()) << caso.caso;
        EXPECT_FALSE(r.error().tiempo_agotado);
        EXPECT_FALSE(r.error().texto.empty());
    }
    EXPECT_TRUE(ajeno.peticiones().empty());
}

// Every case registers its own path, built from the counter n, so the table's rows cannot answer
// for one another.
TEST_F(Http, LectorLimitadoAceptaHastaElLimiteYNiUnByteMas) {
    const std::string mil = std::string(1024, 'a');
    const std::string grande(200 * 1024, 'g');
    const struct {
        const char* caso;
        RespuestaDePrueba respuesta;
        std::uint64_t limite;
        std::optional<std::string> esperado;
    } casos[] = {
        {"1024 con longitud", con_cuerpo(mil), 1024, mil},
        {"1024 por trozos", con_cuerpo(mil, Entrega::por_trozos), 1024, mil},
        {"1024 hasta cerrar", con_cuerpo(mil, Entrega::hasta_cerrar), 1024, mil},
        {"1025 con longitud", con_cuerpo(mil + "b"), 1024, std::nullopt},
        {"1025 por trozos", con_cuerpo(mil + "b", Entrega::por_trozos), 1024, std::nullopt},
        {"1025 hasta cerrar", con_cuerpo(mil + "b", Entrega::hasta_cerrar), 1024, std::nullopt},
        {"vacío con longitud 0", con_cuerpo(""), 1024, ""},
        {"vacío sin longitud", con_cuerpo("", Entrega::por_trozos), 1024, ""},
        {"vacío hasta cerrar", con_cuerpo("", Entrega::hasta_cerrar), 1024, ""},
        {"vacío con límite 0", con_cuerpo("", Entrega::por_trozos), 0, ""},
        {"muchos trozos justo", con_cuerpo(grande, Entrega::por_trozos), grande.size(), grande},
        {"muchos trozos uno de más", con_cuerpo(grande, Entrega::hasta_cerrar), grande.size() - 1,
         std::nullopt},
    };
    auto c = cliente();
    int n = 0;
    for (const auto& caso : casos) {
        const std::string ruta = "/caso/" + std::to_string(n++);
        panel.responder("GET", ruta, caso.respuesta);
        auto r = c.enviar(get(panel.origen() + ruta));
        ASSERT_TRUE(r.has_value()) << caso.caso << ": " << r.error().texto;
        // The reader takes the response by value, so each response is read once.
        EXPECT_EQ(leer_cuerpo_limitado(std::move(*r), caso.limite), caso.esperado) << caso.caso;
    }
}

TEST_F(Http, ConexionRotaEnMedioDelCuerpoDaNinguno) {
    for (auto entrega : {Entrega::con_longitud, Entrega::por_trozos}) {
        auto respuesta = con_cuerpo(std::string(1000, 'x'), entrega);
        // The connection closes after 400 of the 1000 bytes, and the partial body must give no
        // result rather than 400 bytes.
        respuesta.cortar_tras = 400;
        panel.responder("GET", "/rota", respuesta);
        auto c = cliente();
        auto r = c.enviar(get(panel.origen() + "/rota"));
        ASSERT_TRUE(r.has_value()) << r.error().texto;
        EXPECT_EQ(leer_cuerpo_limitado(std::move(*r), 1024), std::nullopt);

        // The same client must still send after a broken connection.
        auto otra = c.enviar(get(panel.origen() + "/rota"));
        ASSERT_TRUE(otra.has_value());
        auto todo = otra->leer_todo();
        ASSERT_FALSE(todo.has_value());
        EXPECT_FALSE(todo.error().tiempo_agotado);
    }
}

// The announced length of 1025 is over the limit of 1024, so the reader has to decide from the
// header alone.
TEST_F(Http, LongitudAnunciadaMayorQueElLimiteNoSeLee) {
    // The body is held back: a reader that waited for it would not return.
    auto respuesta = con_cuerpo(std::string(1025, 'x'));
    respuesta.retener = Retencion::cuerpo;
    panel.responder("GET", "/anunciada", respuesta);
    auto c = cliente(con_espera(60s));
    auto r = c.enviar(get(panel.origen() + "/anunciada"));
    ASSERT_TRUE(r.has_value()) << r.error().texto;
    EXPECT_EQ(r->longitud_anunciada(), 1025u);
    auto lectura =
        std::async(std::launch::async, [&] { return leer_cuerpo_limitado(std::move(*r), 1024); });
    const auto estado = lectura.wait_for(10s);
    // liberar comes before the assertion so the held-back reply is freed even when the assertion
    // ends the test early.
    panel.liberar();
    ASSERT_EQ(estado, std::future_status::ready);
    EXPECT_EQ(lectura.get(), std::nullopt);
}

TEST_F(Http, LongitudAnunciadaIgualAlLimiteSeLee) {
    auto respuesta = con_cuerpo(std::string(1024, 'x'));
    respuesta.cabeceras = {{"Content-Type", "application/json"}};
    panel.responder("GET", "/justa", respuesta);
    auto r = cliente().enviar(get(panel.origen() + "/justa"));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->longitud_anunciada(), 1024u);
    // Header lookup ignores case.
    EXPECT_EQ(r->cabecera("content-type"), "application/json");
    EXPECT_EQ(leer_cuerpo_limitado(std::move(*r), 1024), std::string(1024, 'x'));
}

// Each /salto/k redirects to /salto/k-1. Starting at 10 takes ten hops to reach /salto/0, which is
// the default limit, and starting at 11 takes one hop too many.
TEST_F(Http, SigueDiezRedireccionesSeguidasYFallaConOnce) {
    for (int k = 1; k <= 11; ++k) {
        panel.responder("GET", "/salto/" + std::to_string(k),
                        redireccion("/salto/" + std::to_string(k - 1)));
    }
    panel.responder("GET", "/salto/0", con_cuerpo("fin"));
    auto c = cliente();

    auto diez = c.enviar(get(panel.origen() + "/salto/10"));
    ASSERT_TRUE(diez.has_value()) << diez.error().texto;
    EXPECT_EQ(diez->estado(), 200);
    EXPECT_EQ(diez->leer_todo().value(), "fin");

    auto once = c.enviar(get(panel.origen() + "/salto/11"));
    ASSERT_FALSE(once.has_value());
    EXPECT_FALSE(once.error().tiempo_agotado);
}

TEST_F(Http, SinSeguirRedireccionesUn302EsUnaRespuestaCorriente) {
    panel.responder("GET", "/salto", redireccion("/otro"));
    OpcionesClienteHttp sin_seguir;
    sin_seguir.redirecciones = std::nullopt;
    auto r = cliente(sin_seguir).enviar(get(panel.origen() + "/salto"));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->estado(), 302);
    EXPECT_EQ(r->cabecera("Location"), "/otro");
    EXPECT_EQ(panel.peticiones().size(), 1u);
}

TEST_F(Http, AuthorizationYCookiesNoSiguenUnaRedireccionAOtroOrigen) {
    ServidorDePrueba otro_puerto{autoridad};
    ServidorDePrueba sin_tls{prueba::sin_tls};
    otro_puerto.responder("GET", "/destino", con_cuerpo("otro puerto"));
    sin_tls.responder("GET", "/destino", con_cuerpo("otro esquema"));
    panel.responder("GET", "/destino", con_cuerpo("mismo origen"));
    // The host name differs while the port and server are the same, so the request reaches panel
    // but as another origin.
    const std::string otro_host = "https://localhost:" + std::to_string(panel.puerto());
    const struct {
        const char* caso;
        ServidorDePrueba& destino;
        std::string origen;
        const char* cuerpo;
        bool conserva;
    } casos[] = {
        {"otro puerto", otro_puerto, otro_puerto.origen(), "otro puerto", false},
        {"otro esquema", sin_tls, sin_tls.origen(), "otro esquema", false},
        {"otro host", panel, otro_host, "mismo origen", false},
        {"mismo origen", panel, panel.origen(), "mismo origen", true},
    };
    auto c = cliente();
    for (const auto& caso : casos) {
        // A fresh redirect is queued on each pass.
        panel.encolar("GET", "/ir", redireccion(caso.origen + "/destino"));
        PeticionHttp p = get(panel.origen() + "/ir");
        p.cabeceras = {{"Authorization", "Bearer secreto"}, {"Cookie", "correo_sesion=s"}};
        auto r = c.enviar(p);
        ASSERT_TRUE(r.has_value()) << caso.caso << ": " << r.error().texto;
        EXPECT_EQ(r->leer_todo().value(), caso.cuerpo);
        // back() is the latest request the destination recorded.
        auto llegada = caso.destino.peticiones().back();
        EXPECT_EQ(llegada.ruta, "/destino");
        EXPECT_EQ(llegada.cabecera("Authorization").has_value(), caso.conserva) << caso.caso;
        EXPECT_EQ(llegada.cabecera("Cookie").has_value(), caso.conserva) << caso.caso;
    }
}

TEST_F(Http, EsperaAgotadaAntesDeLaRespuesta) {
    auto respuesta = con_cuerpo("tarde");
    // The whole reply is held back, so the 200 ms wait ends before any header arrives.
    respuesta.retener = Retencion::respuesta;
    panel.responder("GET", "/lento", respuesta);
    auto r = cliente(con_espera(200ms)).enviar(get(panel.origen() + "/lento"));
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().tiempo_agotado) << r.error().texto;
    panel.liberar();
}

TEST_F(Http, EsperaAgotadaMientrasLlegaElCuerpo) {
    auto respuesta = con_cuerpo("tarde");
    respuesta.retener = Retencion::cuerpo;
    panel.responder("GET", "/lento", respuesta);
    // The wait runs out while the body arrives only if the head came within it, and on a busy
    // machine the connection alone may take longer than that: the wait doubles until it did.
    bool con_cabecera = false;
    for (std::chrono::milliseconds espera = 500ms; !con_cabecera && espera < prueba::limite;
         espera *= 2) {
        auto c = cliente(con_espera(espera));
        auto r = c.enviar(get(panel.origen() + "/lento"));
        if (!r) {
            EXPECT_TRUE(r.error().tiempo_agotado) << r.error().texto;
            continue;
        }
        // The body is held back, so the limited reader gets nothing.
        EXPECT_EQ(leer_cuerpo_limitado(std::move(*r), 1024), std::nullopt);
        auto otra = c.enviar(get(panel.origen() + "/lento"));
        if (!otra) {
            EXPECT_TRUE(otra.error().tiempo_agotado) << otra.error().texto;
            continue;
        }
        con_cabecera = true;
        auto todo = otra->leer_todo();
        ASSERT_FALSE(todo.has_value());
        EXPECT_TRUE(todo.error().tiempo_agotado);
    }
    EXPECT_TRUE(con_cabecera);
    panel.liberar();
}

TEST_F(Http, LaEsperaDeUnaPeticionSustituyeLaDelCliente) {
    auto respuesta = con_cuerpo("a su tiempo");
    // The reply comes after 600 ms. A 200 ms wait fails and a 10 s wait succeeds, whichever of the
    // client or the request sets it.
    respuesta.demora = 600ms;
    panel.responder("GET", "/demora", respuesta);
    const struct {
        std::chrono::milliseconds cliente, peticion;
        bool llega;
    } casos[] = {
        {200ms, 10s, true},
        {10s, 200ms, false},
    };
    for (const auto& caso : casos) {
        auto p = get(panel.origen() + "/demora");
        p.espera = caso.peticion;
        auto r = cliente(con_espera(caso.cliente)).enviar(p);
        ASSERT_EQ(r.has_value(), caso.llega);
        if (caso.llega) {
            EXPECT_EQ(r->leer_todo().value(), "a su tiempo");
        } else {
            EXPECT_TRUE(r.error().tiempo_agotado);
        }
    }
}

TEST(ClienteHttp, LosValoresPorDefectoSonLosDelCliente) {
    const OpcionesClienteHttp op;
    EXPECT_EQ(op.espera_total, std::chrono::seconds(20));
    EXPECT_EQ(op.redirecciones, 10u);
    EXPECT_EQ(op.conexiones_inactivas, std::chrono::seconds(90));
    EXPECT_FALSE(op.raices_pem);
}

// The target is plain http, so HTTP_PROXY, http_proxy and ALL_PROXY apply while HTTPS_PROXY does
// not. The uppercase name wins, since the lowercase one points at port 1, and NO_PROXY bypasses
// the proxy for 127.0.0.1.
TEST_F(Http, LasVariablesDeProxyLlevanLaPeticionAlProxy) {
    ServidorDePrueba proxy{prueba::sin_tls};
    ServidorDePrueba destino{prueba::sin_tls};
    proxy.responder("GET", "/ruta", con_cuerpo("desde el proxy"));
    destino.responder("GET", "/ruta", con_cuerpo("directo"));
    const std::string url = destino.origen() + "/ruta";
    const std::string p = proxy.origen();
    const struct {
        const char* caso;
        std::map<std::string, std::string, std::less<>> variables;
        const char* esperado;
    } casos[] = {
        {"HTTP_PROXY", {{"HTTP_PROXY", p}}, "desde el proxy"},
        {"http_proxy", {{"http_proxy", p}}, "desde el proxy"},
        {"ALL_PROXY", {{"ALL_PROXY", p}}, "desde el proxy"},
        {"mayúsculas antes",
         {{"HTTP_PROXY", p}, {"http_proxy", "http://127.0.0.1:1"}},
         "desde el proxy"},
        {"solo HTTPS_PROXY", {{"HTTPS_PROXY", p}}, "directo"},
        {"NO_PROXY", {{"HTTP_PROXY", p}, {"NO_PROXY", "127.0.0.1"}}, "directo"},
        {"ninguna", {}, "directo"},
    };
    for (const auto& caso : casos) {
        // One proxy server serves every case, so only the increase in its count is checked.
        const auto antes = proxy.peticiones().size();
        OpcionesClienteHttp op;
        op.entorno = entorno_de(caso.variables);
        auto c = cliente(op);
        auto r = c.enviar(get(url));
        ASSERT_TRUE(r.has_value()) << caso.caso << ": " << r.error().texto;
        EXPECT_EQ(r->leer_todo().value(), caso.esperado) << caso.caso;
        const bool por_proxy = std::string_view(caso.esperado) == "desde el proxy";
        ASSERT_EQ(proxy.peticiones().size(), antes + (por_proxy ? 1 : 0)) << caso.caso;
        if (por_proxy) {
            // Through a proxy, the request target is the absolute URL.
            EXPECT_EQ(proxy.peticiones().back().destino, url);
        }
    }
}

TEST_F(Http, RespuestaAbandonadaNoEnsuciaLaSiguiente) {
    panel.responder("GET", "/grande", con_cuerpo(std::string(300 * 1024, 'g')));
    panel.responder("GET", "/corta", con_cuerpo("corta"));
    auto c = cliente();
    for (int i = 0; i < 3; ++i) {
        auto grande = c.enviar(get(panel.origen() + "/grande"));
        ASSERT_TRUE(grande.has_value());
        // Each large response has a single chunk read and is then dropped, with the rest of its
        // body unread.
        ASSERT_TRUE(grande->siguiente_trozo().has_value());
    }
    auto corta = c.enviar(get(panel.origen() + "/corta"));
    ASSERT_TRUE(corta.has_value());
    EXPECT_EQ(corta->leer_todo().value(), "corta");
}

TEST_F(Http, UnClienteAtiendeVariosHilosALaVez) {
    constexpr int hilos = 6;
    constexpr int por_hilo = 5;
    for (int h = 0; h < hilos; ++h) {
        // Each body names its own thread, so a reply handed to the wrong thread is not counted.
        panel.responder("GET", "/h/" + std::to_string(h), con_cuerpo("hilo " + std::to_string(h)));
    }
    auto c = cliente();
    std::vector<std::future<int>> aciertos;
    for (int h = 0; h < hilos; ++h) {
        aciertos.push_back(std::async(std::launch::async, [&, h] {
            int bien = 0;
            for (int i = 0; i < por_hilo; ++i) {
                auto r = c.enviar(get(panel.origen() + "/h/" + std::to_string(h)));
                if (r && leer_cuerpo_limitado(std::move(*r), 64) == "hilo " + std::to_string(h))
                    ++bien;
            }
            return bien;
        }));
    }
    for (auto& a : aciertos)
        EXPECT_EQ(a.get(), por_hilo);
}

TEST(ClienteHttp, ElClienteCompartidoSeConstruyeUnaVezAunqueLoPidanVariosHilos) {
    constexpr int hilos = 8;
    // The latch releases all eight threads together, so the first calls to the shared client race
    // each other.
    std::latch salida(hilos);
    std::vector<std::future<std::expected<ClienteHttp, std::string>>> pedidos;
    for (int i = 0; i < hilos; ++i) {
        pedidos.push_back(std::async(std::launch::async, [&] {
            salida.arrive_and_wait();
            return cliente_http_compartido();
        }));
    }
    std::vector<std::expected<ClienteHttp, std::string>> clientes;
    for (auto& p : pedidos)
        clientes.push_back(p.get());
    ASSERT_TRUE(clientes[0].has_value()) << clientes[0].error();
    for (const auto& c : clientes) {
        ASSERT_TRUE(c.has_value());
        EXPECT_TRUE(*c == *clientes[0]);
    }
    EXPECT_TRUE(*cliente_http_compartido() == *clientes[0]);
}

} // namespace
} // namespace quenlora

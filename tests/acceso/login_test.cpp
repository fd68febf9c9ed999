#include "acceso/login.hpp"

#include <fcntl.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "acceso/salida_pendiente.hpp"
#include "apoyo/avalancha.hpp"
#include "apoyo_acceso.hpp"
#include "base/cripto.hpp"

namespace quenlora {
namespace {

using namespace std::chrono_literals;
using prueba::ClienteCrudo;

const Json textos = {{"titulo", "Sesión iniciada"},
                     {"cuerpo", "Vuelve a Quenlora"},
                     {"error", "No se pudo <entrar>"}};
const std::string pagina_de_exito = pagina_de_texto("Sesión iniciada", "Vuelve a Quenlora");
const std::string respuesta_de_error =
    respuesta_al_navegador("200 OK", pagina_de_texto("No se pudo <entrar>", ""));
const std::string respuesta_400 = respuesta_al_navegador("400 Bad Request", "");
const std::string respuesta_404 = respuesta_al_navegador("404 Not Found", "");

bool acepta_conexiones(std::uint16_t puerto) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(puerto);
    const bool conectado = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return conectado;
}

class Login : public prueba::ConPanel {
  protected:
    std::future<Resultado> empezar(bool otra_cuenta = false) {
        ++empezados_;
        return lanzar("login_quenlora", {{"textos", textos}, {"otraCuenta", otra_cuenta}});
    }

    // The address the last sign-in opened in the browser, once it has.
    std::string direccion_abierta() {
        std::vector<std::string> abiertas;
        prueba::esperar_a([&] {
            abiertas = app->abridor_en_memoria().bitacora().operaciones();
            return abiertas.size() >= empezados_;
        });
        return abiertas.at(empezados_ - 1).substr(std::string("abrir_direccion ").size());
    }

    // Blocks until the waiting sign-ins (and their reads) have set `n` timers: only then may
    // the test move the clock or cancel.
    void esperar_temporizadores(std::size_t n) {
        app->tiempo_de_ejecucion().temporizadores().esperar_pendientes(n);
    }

    static std::uint16_t puerto_de(const std::string& direccion) {
        auto redireccion = url::analizar(prueba::parametros_de(direccion).at("redirect_uri"));
        return redireccion.value().numero_puerto().value();
    }

    // One raw request to the listener; the whole answer.
    static std::string pedir_crudo(std::uint16_t puerto, std::string_view peticion) {
        ClienteCrudo c(puerto);
        c.enviar(peticion);
        return c.leer_todo();
    }

    // Plays the browser on the authorization address: the panel double sends it back to the
    // listener with a code and the state it was given. Answers the status and page it ends on.
    std::pair<int, std::string> navegar(const std::string& direccion, std::string codigo) {
        auto p = prueba::parametros_de(direccion);
        prueba::RespuestaDePrueba vuelta = prueba::con_estado(302);
        vuelta.cabeceras = {
            {"Location", p.at("redirect_uri") + "?code=" + codigo + "&state=" + p.at("state")}};
        panel.responder("GET", "/oidc/authorize", vuelta);
        PeticionHttp peticion;
        peticion.url = direccion;
        auto r = cliente_del_panel().enviar(peticion);
        EXPECT_TRUE(r) << r.error().texto;
        if (!r) return {0, {}};
        return {r->estado(), r->leer_todo().value_or("")};
    }

    // A sign-in from the click to the answer, with the panel's tokens answering the code.
    Resultado iniciar_sesion(const std::string& refresco) {
        auto login = empezar();
        const std::string direccion = direccion_abierta();
        panel.responder(
            "POST", "/api/oidc/token",
            prueba::con_json(prueba::tokens_de_panel(
                prueba::afirmaciones_de_ana(prueba::parametros_de(direccion).at("nonce")),
                "acceso-1", refresco)));
        EXPECT_EQ(navegar(direccion, "codigo-1"), std::make_pair(200, pagina_de_exito));
        return prueba::obtener(login);
    }

    std::size_t empezados_ = 0;
};

TEST_F(Login, UnInicioCompletoContestaLaPersonaYGuardaElRefresco) {
    EXPECT_EQ(iniciar_sesion("refresco-1"), Resultado(prueba::persona_ana));

    const std::string direccion = direccion_abierta();
    EXPECT_TRUE(direccion.starts_with(panel.origen() + "/oidc/authorize?response_type=code&"));
    auto p = prueba::parametros_de(direccion);
    const std::string redireccion =
        "http://127.0.0.1:" + std::to_string(puerto_de(direccion)) + "/callback";
    EXPECT_EQ(p.at("client_id"), "quenlora-app");
    EXPECT_EQ(p.at("redirect_uri"), redireccion);
    EXPECT_EQ(p.at("scope"), "openid email profile offline_access");
    EXPECT_EQ(p.at("code_challenge_method"), "S256");
    EXPECT_EQ(p.at("state").size(), 22u);
    EXPECT_EQ(p.at("nonce").size(), 22u);
    EXPECT_FALSE(p.contains("prompt"));

    auto canje = peticiones_de_token();
    ASSERT_EQ(canje.size(), 1u);
    ASSERT_EQ(canje[0].formulario.size(), 5u);
    const std::string verificador = canje[0].formulario[4].second;
    EXPECT_EQ(canje[0].formulario, (prueba::Pares{{"grant_type", "authorization_code"},
                                                  {"code", "codigo-1"},
                                                  {"client_id", "quenlora-app"},
                                                  {"redirect_uri", redireccion},
                                                  {"code_verifier", verificador}}));
    EXPECT_EQ(verificador.size(), 43u);
    EXPECT_EQ(desafio_pkce(verificador), p.at("code_challenge"));

    EXPECT_EQ(prueba::refresco_guardado(*app), "refresco-1");
    EXPECT_TRUE(sesion().desbloqueada.load());
    EXPECT_EQ(invocar("sesion_actual"), Resultado(prueba::persona_ana));
    EXPECT_EQ(peticiones_de_token().size(), 1u);
    // Nothing of the sign-in goes to the log.
    EXPECT_FALSE(std::filesystem::exists(*app->carpetas().registros / "quenlora.log"));
}

// What the store says when no Secret Service answers: its cause first.
const std::string sin_servicio = std::string(sin_almacen) +
                                 ": The name org.freedesktop.secrets was not provided by any "
                                 ".service files";

TEST_F(Login, UnInicioQueElLlaveroNoGuardaSeContestaYQuedaEnElRegistro) {
    app->credenciales_en_memoria().fallos().fallar("guardar", sin_servicio);
    EXPECT_EQ(iniciar_sesion("refresco-1"),
              prueba::rechazo(ErrorApp::interno("llavero: " + sin_servicio, Causa::sin_almacen)));
    EXPECT_FALSE(sesion().acceso.copia());
    EXPECT_EQ(prueba::lineas_del_registro(*app),
              std::vector<std::string>{"[sesion] login_quenlora: error interno: llavero: " +
                                       sin_servicio});
}

// A failure of this desktop that keeps the person from signing in is answered at once, before
// any browser opens when it can be known before, with its cause for the screen, and the
// desktop's own words go to the log.
TEST_F(Login, UnFalloDelEscritorioSeContestaConSuCausaYSusPalabrasQuedanEnElRegistro) {
    // GIO's own words on a desktop with no program for "https:".
    const std::string sin_programa = "No se ha registrado ninguna aplicación para manejar este "
                                     "archivo";
    const std::string bloqueado =
        std::string(almacen_cerrado) + ": el llavero donde se guarda la sesión sigue bloqueado";
    const struct {
        std::string_view caso, operacion;
        std::string fallo, detalle;
        std::string_view causa;
        bool navegador_pedido;
    } casos[] = {
        {"sin llavero", "leer", sin_servicio, "llavero: " + sin_servicio, "sin_almacen", false},
        // Nothing stored, so the reading finds nothing: where the token goes is locked.
        {"llavero bloqueado", "comprobar_escritura", bloqueado, "llavero: " + bloqueado,
         "almacen_cerrado", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        reiniciar();
        app->credenciales_en_memoria().fallos().fallar(std::string(c.operacion), c.fallo);
        auto login = empezar();
        const Resultado r = prueba::obtener(login);
        --empezados_;
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), (Json{{"kind", "interno"},
                                   {"message", "error interno: " + c.detalle},
                                   {"cause", c.causa}}));
        EXPECT_TRUE(app->abridor_en_memoria().bitacora().operaciones().empty());
        EXPECT_EQ(prueba::lineas_del_registro(*app).back(),
                  "[sesion] login_quenlora: error interno: " + c.detalle);
    }
    // The click may bring the store's prompt to unlock it; nothing else does here.
    EXPECT_EQ(app->credenciales_en_memoria().desbloqueos().back(),
              std::make_pair(std::string("comprobar_escritura"), Desbloqueo::preguntando));

    reiniciar();
    app->abridor_en_memoria().fallos().fallar("abrir_direccion", sin_programa);
    auto login = empezar();
    const Resultado r = prueba::obtener(login);
    ASSERT_FALSE(r);
    const std::string detalle = "no se pudo abrir el navegador: " + sin_programa;
    EXPECT_EQ(r.error(), (Json{{"kind", "interno"},
                               {"message", "error interno: " + detalle},
                               {"cause", "navegador"}}));
    EXPECT_EQ(prueba::lineas_del_registro(*app).back(),
              "[sesion] login_quenlora: error interno: " + detalle);
    EXPECT_TRUE(panel.peticiones().empty());
}

TEST_F(Login, SinLlaveroQueLeaSeContestaEnSeguidaSinAbrirElNavegador) {
    // Also where the lock on open looks at nothing stored: a sign-out the store did not
    // complete, or a lock already opened in this run.
    const struct {
        std::string_view caso;
        std::function<void()> preparar;
    } casos[] = {
        {"sin más", [] {}},
        {"con el bloqueo ya abierto", [&] { sesion().desbloqueada.store(true); }},
        {"tras una salida que el llavero no completó",
         [&] { ASSERT_TRUE(marcar_salida_pendiente(*app)); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        reiniciar();
        c.preparar();
        app->credenciales_en_memoria().fallos().fallar("leer", sin_servicio);
        auto login = empezar();
        EXPECT_EQ(prueba::obtener(login), prueba::rechazo(ErrorApp::interno(
                                              "llavero: " + sin_servicio, Causa::sin_almacen)));
        EXPECT_TRUE(app->abridor_en_memoria().bitacora().operaciones().empty());
        --empezados_;
    }
    EXPECT_TRUE(panel.peticiones().empty());
}

TEST_F(Login, TrasUnReinicioLaSesionSeRenuevaConElRefrescoGuardado) {
    ASSERT_EQ(iniciar_sesion("refresco-1"), Resultado(prueba::persona_ana));
    reiniciar();
    panel.responder("POST", "/api/oidc/token",
                    prueba::con_json(prueba::tokens_de_panel(prueba::afirmaciones_de_ana(),
                                                             "acceso-2", "refresco-2")));
    EXPECT_EQ(invocar("sesion_actual"), Resultado(prueba::persona_ana));
    auto renovacion = peticiones_de_token().back().formulario;
    EXPECT_EQ(renovacion, (prueba::Pares{{"grant_type", "refresh_token"},
                                         {"refresh_token", "refresco-1"},
                                         {"client_id", "quenlora-app"}}));
    EXPECT_EQ(prueba::refresco_guardado(*app), "refresco-2");
}

TEST_F(Login, UnIdTokenConOtroNonceNoDejaSesion) {
    auto login = empezar();
    const std::string direccion = direccion_abierta();
    panel.responder("POST", "/api/oidc/token",
                    prueba::con_json(prueba::tokens_de_panel(
                        prueba::afirmaciones_de_ana("otro-nonce"), "acceso-1", "refresco-1")));
    // The browser's page is answered before the exchange, so it shows success all the same.
    EXPECT_EQ(navegar(direccion, "codigo-1"), std::make_pair(200, pagina_de_exito));
    EXPECT_EQ(prueba::obtener(login), prueba::rechazo(ErrorApp::unauthorized()));
    EXPECT_EQ(prueba::refresco_guardado(*app), std::nullopt);
    EXPECT_FALSE(sesion().desbloqueada.load());
    EXPECT_EQ(invocar("sesion_actual"), Resultado(Json(nullptr)));
}

TEST_F(Login, OtraCuentaPideAlPanelUnInicioNuevo) {
    auto login = empezar(true);
    EXPECT_TRUE(direccion_abierta().ends_with("&code_challenge_method=S256&prompt=login"));
    esperar_temporizadores(1);
    EXPECT_EQ(invocar("cancelar_login"), Resultado(Json(nullptr)));
    EXPECT_EQ(prueba::obtener(login), prueba::rechazo(ErrorApp::cancelado()));
}

TEST_F(Login, CancelarTerminaLosIniciosQueEsperanYNingunoPosterior) {
    EXPECT_EQ(invocar("cancelar_login"), Resultado(Json(nullptr)));
    auto primero = empezar();
    auto segundo = empezar();
    const std::string direccion = direccion_abierta();
    esperar_temporizadores(2);
    EXPECT_EQ(invocar("cancelar_login"), Resultado(Json(nullptr)));
    const Resultado cancelado = prueba::rechazo(ErrorApp::cancelado());
    EXPECT_EQ(prueba::obtener(primero), cancelado);
    EXPECT_EQ(prueba::obtener(segundo), cancelado);
    EXPECT_EQ(json::compacto(cancelado.error()),
              R"({"kind":"cancelado","message":"la persona canceló en el navegador"})");

    // The listener is gone with its sign-in.
    EXPECT_FALSE(acepta_conexiones(puerto_de(direccion)));

    auto tercero = empezar();
    esperar_temporizadores(1);
    EXPECT_EQ(pedir_crudo(
                  puerto_de(direccion_abierta()),
                  "GET /callback?state=" + prueba::parametros_de(direccion_abierta()).at("state") +
                      "&error=access_denied HTTP/1.1\r\n\r\n"),
              respuesta_de_error);
    EXPECT_EQ(prueba::obtener(tercero), cancelado);
}

TEST_F(Login, LosIniciosQueEsperanAlNavegadorNoRetienenALasDemasOrdenes) {
    // More sign-ins than the pool has workers: each waits on a thread of its own.
    const std::size_t inicios = tope_de_tareas() + 1;
    std::vector<std::future<Resultado>> esperando;
    for (std::size_t i = 0; i < inicios; ++i)
        esperando.push_back(empezar());
    direccion_abierta();
    esperar_temporizadores(inicios);
    EXPECT_EQ(invocar("sesion_actual"), Resultado(Json(nullptr)));
    EXPECT_EQ(invocar("cancelar_login"), Resultado(Json(nullptr)));
    for (auto& f : esperando)
        EXPECT_EQ(prueba::obtener(f), prueba::rechazo(ErrorApp::cancelado()));
}

TEST_F(Login, SinVueltaDelNavegadorSeAgotaALos300Segundos) {
    auto login = empezar();
    direccion_abierta();
    esperar_temporizadores(1);
    app->reloj_monotono().avanzar(300s);
    const Resultado r = prueba::obtener(login);
    EXPECT_EQ(r, prueba::rechazo(ErrorApp::timeout(300000)));
    EXPECT_EQ(json::compacto(r.error()),
              R"({"kind":"timeout","message":"se agotó la espera tras 300000 ms"})");
}

TEST_F(Login, ElOyenteContestaCadaPeticionCrudaYSigueEsperando) {
    auto login = empezar();
    const std::string direccion = direccion_abierta();
    const std::uint16_t puerto = puerto_de(direccion);
    const std::string estado = prueba::parametros_de(direccion).at("state");
    const struct {
        std::string peticion;
        std::string respuesta;
    } casos[] = {
        {"GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", respuesta_404},
        {"POST /callback?state=" + estado + "&code=c HTTP/1.1\r\nContent-Length: 0\r\n\r\n",
         respuesta_404},
        {"GET /callback HTTP/1.1\r\n\r\n", respuesta_400},
        {"GET /callback?code=c&state=otro HTTP/1.1\r\n\r\n", respuesta_400},
        {"GET /callback?state=" + estado + "&state=otro&code=c HTTP/1.1\r\n\r\n", respuesta_400},
        {"GET @127.0.0.2/callback?state=" + estado + "&code=c HTTP/1.1\r\n\r\n", respuesta_400},
        // A head that never ends is read up to its limit and judged as it stands.
        {"GET /x" + std::string(16378, 'a'), respuesta_404},
    };
    for (const auto& c : casos)
        EXPECT_EQ(pedir_crudo(puerto, c.peticion), c.respuesta) << c.peticion.substr(0, 60);

    // Still waiting: the browser coming back with an error ends it.
    EXPECT_EQ(pedir_crudo(puerto, "GET /callback?state=" + estado +
                                      "&code=c&error=access_denied HTTP/1.1\r\n\r\n"),
              respuesta_de_error);
    EXPECT_EQ(prueba::obtener(login), prueba::rechazo(ErrorApp::cancelado()));
}

TEST_F(Login, UnaVueltaConCodigoVacioEsCancelada) {
    auto login = empezar();
    const std::string direccion = direccion_abierta();
    EXPECT_EQ(pedir_crudo(puerto_de(direccion), "GET /callback?code=&state=" +
                                                    prueba::parametros_de(direccion).at("state") +
                                                    " HTTP/1.1\r\n\r\n"),
              respuesta_de_error);
    EXPECT_EQ(prueba::obtener(login), prueba::rechazo(ErrorApp::cancelado()));
    EXPECT_TRUE(peticiones_de_token().empty());
}

TEST_F(Login, UnaConexionMudaSeContestaTras10SegundosDelReloj) {
    auto login = empezar();
    const std::string direccion = direccion_abierta();
    ClienteCrudo muda(puerto_de(direccion));
    // The sign-in's own limit and the read's.
    esperar_temporizadores(2);
    app->reloj_monotono().avanzar(10s);
    EXPECT_EQ(muda.leer_todo(), respuesta_404);

    EXPECT_EQ(pedir_crudo(puerto_de(direccion), "GET /callback?error=x&state=" +
                                                    prueba::parametros_de(direccion).at("state") +
                                                    " HTTP/1.1\r\n\r\n"),
              respuesta_de_error);
    EXPECT_EQ(prueba::obtener(login), prueba::rechazo(ErrorApp::cancelado()));
}

TEST_F(Login, UnaConexionLentaNoRetieneAlOyenteNiAlargaSuPlazo) {
    auto login = empezar();
    const std::string direccion = direccion_abierta();
    const std::uint16_t puerto = puerto_de(direccion);
    ClienteCrudo lenta(puerto);
    lenta.enviar("G");
    // The sign-in's own limit and the slow connection's.
    esperar_temporizadores(2);

    // Another request is served while the slow one is still open.
    ClienteCrudo otra(puerto);
    otra.enviar("GET /favicon.ico HTTP/1.1\r\n\r\n");
    EXPECT_EQ(otra.leer_todo(), respuesta_404);

    // A byte every few seconds does not stretch the 10 seconds of the whole head.
    app->reloj_monotono().avanzar(6s);
    lenta.enviar("E");
    app->reloj_monotono().avanzar(4s);
    EXPECT_EQ(lenta.leer_todo(), respuesta_404);

    EXPECT_EQ(pedir_crudo(puerto, "GET /callback?error=x&state=" +
                                      prueba::parametros_de(direccion).at("state") +
                                      " HTTP/1.1\r\n\r\n"),
              respuesta_de_error);
    EXPECT_EQ(prueba::obtener(login), prueba::rechazo(ErrorApp::cancelado()));
}

// A connection to the listener that the test drives by hand and that may be dropped by the
// listener at any moment (so no send or close is checked).
class ConexionMala {
  public:
    explicit ConexionMala(std::uint16_t puerto)
        : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(puerto);
        (void)::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    ~ConexionMala() { ::close(fd_); }
    ConexionMala(const ConexionMala&) = delete;
    ConexionMala& operator=(const ConexionMala&) = delete;

    void enviar(std::string_view bytes) {
        (void)::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    void cortar() {
        linger l{1, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        ::shutdown(fd_, SHUT_RDWR);
    }

  private:
    int fd_;
};

// The browser comes back while 300 bad connections arrive side by side from several threads
// and stay open: silent ones, heads cut short, finished requests for other pages or with
// another state, resets; and one sender trickles a request a byte at a time throughout. The
// program's clock never moves, so no connection's 10 s for its head can run out: the real
// callback is answered only if the flood holds up nothing.
TEST_F(Login, TrescientasConexionesMalasYUnaLentaNoRetienenLaVueltaDelNavegador) {
    auto login = empezar();
    const std::string direccion = direccion_abierta();
    const std::uint16_t puerto = puerto_de(direccion);
    panel.responder("POST", "/api/oidc/token",
                    prueba::con_json(prueba::tokens_de_panel(
                        prueba::afirmaciones_de_ana(prueba::parametros_de(direccion).at("nonce")),
                        "acceso-1", "refresco-1")));
    esperar_temporizadores(1);

    std::atomic<bool> fin{false};
    ConexionMala lenta(puerto);
    std::thread goteo([&] {
        const std::string_view peticion = "GET /callback?state=otro&code=c HTTP/1.1\r\n";
        for (std::size_t i = 0; !fin; i = (i + 1) % peticion.size()) {
            lenta.enviar(peticion.substr(i, 1));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });

    {
        prueba::Avalancha<ConexionMala> avalancha(6, 50, [puerto](int i) {
            auto c = std::make_unique<ConexionMala>(puerto);
            switch (i % 5) {
            case 0: // silent
                break;
            case 1:
                c->enviar("GET /callback?state=");
                break;
            case 2:
                c->enviar("GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
                break;
            case 3:
                c->enviar("GET /callback?state=otro&code=c HTTP/1.1\r\n\r\n");
                break;
            default:
                c->enviar("GET /call");
                c->cortar();
            }
            return c;
        });
        // Halfway through the flood, the browser comes back.
        avalancha.esperar_a_la_mitad();
        EXPECT_EQ(navegar(direccion, "codigo-1"), std::make_pair(200, pagina_de_exito));
        EXPECT_EQ(prueba::obtener(login), Resultado(prueba::persona_ana));
    }
    fin = true;
    goteo.join();
}

// SIGPIPE back to its default action (ending the process) while it lives; the panel double
// ignores it for the whole test binary.
class ConSigpipe {
  public:
    ConSigpipe() : antes_(std::signal(SIGPIPE, SIG_DFL)) {}
    ~ConSigpipe() { std::signal(SIGPIPE, antes_); }

  private:
    void (*antes_)(int);
};

TEST_F(Login, UnaConexionQueSeCierraAntesNoTumbaElProceso) {
    ConSigpipe sigpipe;
    auto login = empezar();
    const std::string direccion = direccion_abierta();
    const std::uint16_t puerto = puerto_de(direccion);

    // Half a request, then the write side closed: the head ends there and is answered.
    ClienteCrudo media(puerto);
    media.enviar("GET /favicon.ico HTTP/1.1\r\n");
    media.cerrar_escritura();
    EXPECT_EQ(media.leer_todo(), respuesta_404);

    // Half a request, then a reset: the answer goes to a peer that is gone. Without care that
    // write raises SIGPIPE, whose default action ends the process.
    for (int i = 0; i < 3; ++i) {
        ClienteCrudo cortada(puerto);
        cortada.enviar("GET /callback?state=");
        cortada.cortar();
    }
    EXPECT_EQ(pedir_crudo(puerto, "GET /callback?error=x&state=" +
                                      prueba::parametros_de(direccion).at("state") +
                                      " HTTP/1.1\r\n\r\n"),
              respuesta_de_error);
    EXPECT_EQ(prueba::obtener(login), prueba::rechazo(ErrorApp::cancelado()));
}

// The sockets of this process whose local address has that port.
std::vector<int> sockets_en(std::uint16_t puerto) {
    std::vector<int> encontrados;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(e.path().filename().string());
        sockaddr_in a{};
        socklen_t largo = sizeof a;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &largo) != 0) continue;
        if (a.sin_family != AF_INET || ntohs(a.sin_port) != puerto) continue;
        EXPECT_EQ(ntohl(a.sin_addr.s_addr), INADDR_LOOPBACK);
        encontrados.push_back(fd);
    }
    return encontrados;
}

TEST_F(Login, ElOyenteSoloEscuchaEn127001YSusSocketsSeCierranAlEjecutar) {
    auto login = empezar();
    const std::string direccion = direccion_abierta();
    const std::uint16_t puerto = puerto_de(direccion);
    ClienteCrudo muda(puerto);
    esperar_temporizadores(2); // the connection has been taken and is being read
    const auto fds = sockets_en(puerto);
    EXPECT_EQ(fds.size(), 2u); // the listener and the accepted connection
    for (int fd : fds)
        EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC) << fd;
    EXPECT_EQ(invocar("cancelar_login"), Resultado(Json(nullptr)));
    EXPECT_EQ(prueba::obtener(login), prueba::rechazo(ErrorApp::cancelado()));
    EXPECT_TRUE(sockets_en(puerto).empty());
}

TEST_F(Login, SinNavegadorOConUnPanelQueNoEsUrlNoSeEspera) {
    app->abridor_en_memoria().fallos().fallar("abrir_direccion", "no hay navegador");
    EXPECT_EQ(prueba::obtener(*std::make_unique<std::future<Resultado>>(empezar())),
              prueba::rechazo(ErrorApp::interno("no se pudo abrir el navegador: no hay navegador",
                                                Causa::navegador)));
    // A panel address that does not parse (the environment's is never one: it then counts as
    // absent) is refused before anything opens.
    auto direccion = url_de_autorizacion("https://panel ejemplo", "r", "e", "n", "d", false);
    ASSERT_FALSE(direccion);
    EXPECT_TRUE(direccion.error().texto.starts_with("url del panel: ")) << direccion.error().texto;
}

} // namespace
} // namespace quenlora

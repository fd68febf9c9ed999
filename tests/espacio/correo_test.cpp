#include "espacio/correo.hpp"

#include <algorithm>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "acceso/sesion_estado.hpp"
#include "apoyo/app_en_memoria.hpp"
#include "base/url.hpp"
#include "dobles/autoridad_de_prueba.hpp"
#include "dobles/servidor_de_prueba.hpp"
#include "espacio/productos_estado.hpp"

namespace quenlora {
namespace {

using prueba::RespuestaDePrueba;
using std::chrono::seconds;

constexpr std::uint64_t vence_lejos = 4102444800000; // 2100

// The cookie the mail product sets: its record form-encoded, then "." and a signature.
std::string cookie_para(const std::string& correo, std::uint64_t vence = vence_lejos,
                        const std::string& firma = "firma") {
    return url::codificar_porcentajes(json::compacto(Json{{"correo", correo}, {"vence", vence}}),
                                      url::Conjunto::componente) +
           "." + firma;
}

RespuestaDePrueba con_total(const std::string& cuerpo, int estado = 200) {
    RespuestaDePrueba r;
    r.estado = estado;
    r.cabeceras = {{"Content-Type", "application/json"}};
    r.cuerpo = cuerpo;
    return r;
}

void esperar_a(const std::function<bool()>& condicion) {
    const auto tope = std::chrono::steady_clock::now() + prueba::limite;
    while (!condicion()) {
        if (std::chrono::steady_clock::now() > tope) {
            ADD_FAILURE() << "la condición no llegó a cumplirse";
            std::abort();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Ana signed in with the mail product, the mail double over TLS, and the task running.
struct ConCorreo {
    prueba::AutoridadDePrueba autoridad;
    prueba::ServidorDePrueba servidor{autoridad};
    memoria::AplicacionEnMemoria app{{}, [] {
                                         EstadosGestionados e;
                                         e.gestionar(std::make_shared<Sesion>());
                                         e.gestionar(std::make_shared<Productos>());
                                         e.gestionar(std::make_shared<Monitor>());
                                         return e;
                                     }()};
    DestinoCorreo destino;
    std::promise<void> fin;
    std::future<void> terminada = fin.get_future();

    ConCorreo() {
        app.anadir_ventana("main");
        destino = destino_del_correo();
        destino.url = servidor.origen() + "/api/no-leidos";
        destino.opciones.raices_pem = autoridad.certificado_pem();
        app.reloj_de_pared().fijar(
            std::chrono::system_clock::time_point(std::chrono::milliseconds(1'700'000'000'000)));
        entrar("ana@example.com");
        app.estado<Productos>()->lista.con([](std::vector<Producto>& l) {
            l = {{"crm", "CRM", "https://crm.ejemplo.net", {}, {}},
                 {"buzon", "Correo", "https://correo.ejemplo.net", {}, "correo"}};
        });
        poner_cookies({cookie_para("ana@example.com")});
    }
    ~ConCorreo() { app.tiempo_de_ejecucion().cerrar(); }

    void entrar(const std::string& correo) {
        app.estado<Sesion>()->acceso.con([&](std::optional<Acceso>& a) {
            a = Acceso{{correo, "Ana"}, "token", {}};
        });
    }
    void salir() {
        app.estado<Sesion>()->acceso.con([](std::optional<Acceso>& a) { a.reset(); });
    }
    void poner_cookies(const std::vector<std::string>& valores,
                       const std::string& nombre = "correo_sesion") {
        std::vector<Cookie> cookies{{"otra", "x"}};
        for (const auto& v : valores)
            cookies.push_back({nombre, v});
        app.vista_en_memoria("main")->fijar_cookies(destino.url, cookies);
    }
    void empezar() {
        app.tiempo_de_ejecucion().en_hilo_propio("correo", [this] {
            vigilar_correo(app, destino);
            fin.set_value();
        });
    }
    std::size_t lecturas_de_cookies() {
        auto ops = app.vista_en_memoria("main")->bitacora().operaciones();
        return static_cast<std::size_t>(
            std::count_if(ops.begin(), ops.end(),
                          [](const std::string& o) { return o.starts_with("cookies "); }));
    }
    EstadoCorreo estado() { return app.estado<Monitor>()->estado.copia(); }
    void esperar_estado(const EstadoCorreo& e) {
        esperar_a([&] { return estado() == e; });
    }
    // The task waits for its next poll time: the clock may move.
    void esperar_temporizador() {
        app.tiempo_de_ejecucion().temporizadores().esperar_pendientes(1);
    }
    void siguiente_consulta(std::size_t peticiones) {
        esperar_temporizador();
        app.reloj_monotono().avanzar(seconds(60));
        ASSERT_TRUE(servidor.esperar_peticiones(peticiones));
    }
    // After a wake-up, the task read the cookie again and went back to waiting.
    void despertar_y_esperar() {
        const auto antes = lecturas_de_cookies();
        app.estado<Monitor>()->aviso.despertar();
        esperar_a([&] { return lecturas_de_cookies() > antes; });
    }
    std::vector<Json> eventos() const {
        std::vector<Json> v;
        for (const auto& e : app.emisiones())
            if (e.evento == "correo-no-leidos") {
                EXPECT_EQ(e.destino, std::optional<std::string>("main"));
                v.push_back(e.carga);
            }
        return v;
    }
};

EstadoCorreo de_ana(std::uint64_t n) {
    return {"ana@example.com", n};
}

TEST(Correo, LaCuentaSePublicaYSoloUnaSubidaConLaVentanaOcultaAvisa) {
    ConCorreo c;
    for (int n : {3, 5, 5, 2, 0, 1, 4})
        c.servidor.encolar("GET", "/api/no-leidos",
                           con_total("{\"total\":" + std::to_string(n) + "}"));
    c.empezar();
    ASSERT_TRUE(c.servidor.esperar_peticiones(1));
    c.esperar_estado(de_ana(3));
    const auto primera = c.servidor.peticiones().front();
    EXPECT_EQ(primera.metodo, "GET");
    EXPECT_EQ(primera.cabecera("Cookie"), "correo_sesion=" + cookie_para("ana@example.com"));
    EXPECT_EQ(primera.cabecera("Cache-Control"), "no-cache");

    // A wake-up ten seconds later sends nothing; the next request still waits its minute.
    c.esperar_temporizador();
    c.app.reloj_monotono().avanzar(seconds(10));
    c.despertar_y_esperar();
    c.esperar_temporizador();
    EXPECT_EQ(c.servidor.peticiones().size(), 1u);
    c.app.reloj_monotono().avanzar(seconds(49));
    c.esperar_temporizador();
    EXPECT_EQ(c.servidor.peticiones().size(), 1u);
    ASSERT_TRUE(c.app.ventana_en_memoria("main")->ocultar());
    c.app.reloj_monotono().avanzar(seconds(1));
    ASSERT_TRUE(c.servidor.esperar_peticiones(2));
    c.esperar_estado(de_ana(5));
    c.siguiente_consulta(3); // 5 again
    c.siguiente_consulta(4); // 2
    c.esperar_estado(de_ana(2));
    c.siguiente_consulta(5); // 0
    c.esperar_estado(de_ana(0));
    c.siguiente_consulta(6); // 1
    c.esperar_estado(de_ana(1));
    ASSERT_TRUE(c.app.ventana_en_memoria("main")->mostrar());
    c.siguiente_consulta(7); // 4, with the window visible
    c.esperar_estado(de_ana(4));

    using Aviso = std::pair<std::string, std::string>;
    EXPECT_EQ(
        c.app.notificaciones_en_memoria().mostradas(),
        (std::vector<Aviso>{{"Correo", "5 mensajes sin leer"}, {"Correo", "1 mensaje sin leer"}}));
    std::vector<Json> esperados;
    for (int n : {3, 5, 2, 0, 1, 4})
        esperados.push_back(
            Json::parse(R"({"correo":"ana@example.com","total":)" + std::to_string(n) + "}"));
    EXPECT_EQ(c.eventos(), esperados);
}

TEST(Correo, UnRechazoCallaHastaOtraCookieYUn404TerminaLaTarea) {
    ConCorreo c;
    c.servidor.encolar("GET", "/api/no-leidos", con_total(R"({"total":7})"));
    c.servidor.encolar("GET", "/api/no-leidos", con_total("", 401));
    c.empezar();
    c.esperar_estado(de_ana(7));
    c.siguiente_consulta(2);
    c.esperar_estado({});
    for (int i = 0; i < 2; ++i) {
        c.app.reloj_monotono().avanzar(seconds(120));
        c.despertar_y_esperar();
    }
    EXPECT_EQ(c.servidor.peticiones().size(), 2u);

    // Another cookie wakes it again: the first count after it never notifies.
    ASSERT_TRUE(c.app.ventana_en_memoria("main")->ocultar());
    c.servidor.encolar("GET", "/api/no-leidos", con_total(R"({"total":9})"));
    c.poner_cookies({cookie_para("ana@example.com", vence_lejos, "nueva")});
    c.app.estado<Monitor>()->aviso.despertar();
    ASSERT_TRUE(c.servidor.esperar_peticiones(3));
    c.esperar_estado(de_ana(9));
    EXPECT_EQ(c.servidor.peticiones().back().cabecera("Cookie"),
              "correo_sesion=" + cookie_para("ana@example.com", vence_lejos, "nueva"));
    EXPECT_TRUE(c.app.notificaciones_en_memoria().mostradas().empty());

    c.servidor.encolar("GET", "/api/no-leidos", con_total("", 404));
    c.siguiente_consulta(4);
    c.esperar_estado({});
    EXPECT_EQ(c.terminada.wait_for(prueba::limite), std::future_status::ready);
}

TEST(Correo, UnaRespuestaMalaConservaLaCuentaYLasRedireccionesNoSeSiguen) {
    ConCorreo c;
    c.servidor.responder("GET", "/otra", con_total(R"({"total":99})"));
    RespuestaDePrueba redireccion = con_total("", 302);
    redireccion.cabeceras.push_back({"Location", c.servidor.origen() + "/otra"});
    const RespuestaDePrueba malas[] = {
        con_total("", 500),
        redireccion,
        con_total(R"({"total":1,"relleno":")" + std::string(1001, 'x') + "\"}"),
        con_total(R"({"total":-1})"),
        con_total(R"({"total":9007199254740992})"),
        con_total(R"({"total":1} x)"),
        con_total(R"({"total":1.5})"),
        con_total(R"({"total":1,"total":2})"),
        con_total("no es json"),
    };
    c.servidor.encolar("GET", "/api/no-leidos", con_total("\n {\"total\":9007199254740991} \n"));
    for (const auto& r : malas)
        c.servidor.encolar("GET", "/api/no-leidos", r);
    c.empezar();
    c.esperar_estado(de_ana(9007199254740991));
    std::size_t n = 1;
    for (std::size_t i = 0; i < std::size(malas); ++i)
        c.siguiente_consulta(++n);
    c.siguiente_consulta(++n); // unscripted: the double's own 404 ends the task
    EXPECT_EQ(c.terminada.wait_for(prueba::limite), std::future_status::ready);
    for (const auto& p : c.servidor.peticiones())
        EXPECT_EQ(p.ruta, "/api/no-leidos");
    EXPECT_EQ(c.eventos().size(), 2u); // the count, then unknown when the service went
    EXPECT_EQ(c.estado(), EstadoCorreo{});
}

TEST(Correo, UnaCookieConSaltosDeLineaNuncaSeEnvia) {
    ConCorreo c;
    c.poner_cookies({cookie_para("ana@example.com", vence_lejos, "firma\r\nX-Inyectada: 1")});
    c.empezar();
    // Read, refused without sending, read again, then asleep until woken.
    esperar_a([&] { return c.lecturas_de_cookies() >= 3; });
    c.app.reloj_monotono().avanzar(seconds(600));
    c.despertar_y_esperar();
    EXPECT_TRUE(c.servidor.peticiones().empty());
    EXPECT_EQ(c.estado(), EstadoCorreo{});
}

TEST(Correo, UnaRespuestaQueLlegaTrasCerrarSesionSeDescarta) {
    ConCorreo c;
    RespuestaDePrueba retenida = con_total(R"({"total":7})");
    retenida.retener = prueba::Retencion::respuesta;
    c.servidor.encolar("GET", "/api/no-leidos", retenida);
    c.empezar();
    ASSERT_TRUE(c.servidor.esperar_retenidas(1));
    c.salir();
    c.servidor.liberar();
    // Asleep until woken, with nothing published.
    esperar_a([&] { return c.app.tiempo_de_ejecucion().temporizadores().pendientes() == 1; });
    EXPECT_EQ(c.estado(), EstadoCorreo{});
    EXPECT_TRUE(c.eventos().empty());
}

TEST(Correo, LaCookieValeConPersonaYProductoDeCorreoYSiNoHaCaducado) {
    ConCorreo c;
    const std::string buena = cookie_para("ana@example.com");
    using Par = std::optional<std::pair<std::string, std::string>>;
    EXPECT_EQ(leer_cookie_correo(c.app, c.destino.url), Par({"ana@example.com", buena}));
    c.poner_cookies({"sin-punto", cookie_para("otra@example.com"), buena});
    EXPECT_EQ(leer_cookie_correo(c.app, c.destino.url), Par({"ana@example.com", buena}));
    c.poner_cookies({buena}, "correo_sesion2");
    EXPECT_EQ(leer_cookie_correo(c.app, c.destino.url), std::nullopt);
    c.poner_cookies({buena});
    c.app.estado<Productos>()->lista.con([](std::vector<Producto>& l) { l.resize(1); });
    EXPECT_EQ(leer_cookie_correo(c.app, c.destino.url), std::nullopt);
    c.app.estado<Productos>()->lista.con([](std::vector<Producto>& l) {
        l.push_back({"correo", "Correo", "https://correo.ejemplo.net", {}, {}});
    });
    EXPECT_TRUE(leer_cookie_correo(c.app, c.destino.url));
    c.salir();
    EXPECT_EQ(leer_cookie_correo(c.app, c.destino.url), std::nullopt);

    const std::uint64_t ahora = 1'700'000'000'000;
    const auto codificada = [](const std::string& t) {
        return url::codificar_porcentajes(t, url::Conjunto::componente) + ".f";
    };
    const struct {
        std::string valor;
        bool valida;
    } casos[] = {
        {cookie_para("ana@example.com", ahora + 1), true},
        {cookie_para("ana@example.com", ahora), false},
        {cookie_para("ANA@Example.COM"), true},
        {cookie_para("ana@example.co"), false},
        {cookie_para("aña@example.com"), false},
        {codificada(R"({"correo":"ana@example.com","vence":4102444800000,"x":[1]})"), true},
        {codificada(R"(["ana@example.com",4102444800000])"), true},
        {codificada(R"({"correo":"ana@example.com"})"), false},
        {codificada(R"({"correo":"ana@example.com","vence":-1})"), false},
        {codificada(
             R"({"correo":"ana@example.com","correo":"ana@example.com","vence":4102444800000})"),
         false},
        {codificada(R"({"correo":"ana@example.com","vence":4102444800000} x)"), false},
        {R"({"correo":"ana@example.com","vence":4102444800000})", false},
        {R"({"correo":"ana@example.com","vence":4102444800000}.f)", true},
        {R"({"correo":"ana@example.com","vence":4102444800000}.a.b)", false},
        {codificada(R"({"correo":"ana@example.com","vence":4102444800000})") + "&resto", true},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(validar_cookie_correo(caso.valor, "ana@example.com", ahora), caso.valida)
            << caso.valor;
}

TEST(Correo, ElAvisoHablaLaLenguaDeLaPersona) {
    ConCorreo c;
    const struct {
        std::vector<std::string> idiomas;
        std::uint64_t total;
        std::pair<std::string, std::string> aviso;
    } casos[] = {
        {{}, 1, {"Correo", "1 mensaje sin leer"}},
        {{"en-GB"}, 12, {"Mail", "12 unread messages"}},
        {{"ca_ES.UTF-8", "en"}, 1, {"Correu", "1 missatge sense llegir"}},
        {{"fr"}, 1000000, {"Correo", "1000000 mensajes sin leer"}},
    };
    for (const auto& caso : casos) {
        c.app.sistema_en_memoria().fijar_idiomas(caso.idiomas);
        notificar_no_leidos(c.app, caso.total);
        EXPECT_EQ(c.app.notificaciones_en_memoria().mostradas().back(), caso.aviso);
    }
    // A notification that cannot be shown is let go.
    c.app.notificaciones_en_memoria().fallos().fallar("mostrar", "sin servicio");
    notificar_no_leidos(c.app, 2);
}

} // namespace
} // namespace quenlora

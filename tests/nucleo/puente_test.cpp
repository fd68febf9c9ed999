// The command bridge as every page meets it: the message its bridge script posts, the reader
// that reads it off the main thread, the permission grants on the view's window and committed
// document, and the answer's envelope. The calls go through the in-memory application, the path
// a page takes in the window.

#include "nucleo/puente.hpp"

#include <gtest/gtest.h>

#include "apoyo/app_en_memoria.hpp"
#include "contexto/concesiones.hpp"
#include "nucleo/lector_del_puente.hpp"
#include "plataforma/memoria/aplicacion.hpp"

namespace quenlora::puente {
namespace {

using memoria::AplicacionEnMemoria;

TEST(Puente, UnMensajeTraeComandoYArgumentos) {
    auto m = leer_mensaje(R"({"comando":"ajustes_leer","argumentos":{"a":[1]}})");
    ASSERT_TRUE(m.has_value()) << m.error();
    EXPECT_EQ(m->comando, "ajustes_leer");
    EXPECT_EQ(m->argumentos, Json({{"a", {1}}}));
}

TEST(Puente, UnMensajeMalFormadoSeRechaza) {
    for (std::string_view texto : {
             "",
             "no es json",
             "[]",
             R"({"comando":null,"argumentos":{}})",
             R"({"argumentos":{}})",
             R"({"comando":"ajustes_leer"})",
             // A repeated key could hide a second command name from a reader that keeps the
             // first one.
             R"({"comando":"ajustes_leer","comando":"cerrar_sesion","argumentos":{}})",
         }) {
        auto m = leer_mensaje(texto);
        ASSERT_FALSE(m.has_value()) << texto;
        EXPECT_TRUE(m.error().starts_with("mensaje del puente no válido")) << m.error();
    }
}

TEST(Puente, UnaClaveRepetidaDentroDeUnArgumentoSeSenalaParaEseArgumento) {
    const struct {
        const char* texto;
        std::string argumento, descripcion;
    } casos[] = {
        {R"({"comando":"c","argumentos":{"doc":["t",{"a":1,"b":[{"x":1,"x":2}]}]}})", "doc",
         "duplicate field `x`"},
        {R"({"comando":"c","argumentos":{"doc":1,"doc":2}})", "doc", "duplicate field `doc`"},
    };
    for (const auto& c : casos) {
        auto m = leer_mensaje(c.texto);
        ASSERT_TRUE(m.has_value()) << m.error();
        ASSERT_TRUE(m->repetida) << c.texto;
        EXPECT_EQ(m->repetida->argumento, c.argumento);
        EXPECT_EQ(m->repetida->descripcion, c.descripcion);
    }
    EXPECT_FALSE(leer_mensaje(R"({"comando":"c","argumentos":{"a":{"b":1}}})")->repetida);
    EXPECT_EQ(leer_mensaje(R"({"comando":"c","argumentos":{},"argumentos":{}})").error(),
              "mensaje del puente no válido: duplicate field `argumentos`");
}

TEST(Puente, LaRespuestaVaEnUnSobreAscii) {
    EXPECT_EQ(sobre(Resultado(Json({{"email", "ana@example.com"}}))),
              R"({"ok":{"email":"ana@example.com"}})");
    EXPECT_EQ(sobre(Resultado(std::unexpected(Json("Command x not allowed by ACL")))),
              R"({"error":"Command x not allowed by ACL"})");
    EXPECT_EQ(sobre(Resultado(std::unexpected(Json({{"kind", "red"}, {"message", "sin red"}})))),
              R"({"error":{"kind":"red","message":"sin red"}})");
    EXPECT_EQ(sobre(Resultado(Json(nullptr))), R"({"ok":null})");
    // Line and paragraph separators and non-ASCII text are escaped; bytes that are not UTF-8
    // become U+FFFD instead of failing the answer.
    EXPECT_EQ(sobre(Resultado(Json("ñ\u2028"))), R"({"ok":"\u00f1\u2028"})");
    EXPECT_EQ(sobre(Resultado(Json(std::string("a\xff")))), R"({"ok":"a\ufffd"})");
}

// Every page script the shell fills in (the bridge, the till bridge, the update script) goes
// through this one filler.
TEST(Puente, UnaPlantillaRecibeCadaValorComoLiteralQueNoPuedeCerrarse) {
    const std::string_view plantilla =
        R"(const a = "@A@"; const b = "@B@"; const otra = "@A@"; const suelta = @A@;)";
    const struct {
        std::string_view valor;
        std::string_view literal;
    } casos[] = {
        {"abc", R"("abc")"},
        {R"(x";alert(1);")", R"("x\";alert(1);\"")"},
        {"</script><script>alert(1)</script>", R"("</script><script>alert(1)</script>")"},
        {"\\", R"("\\")"},
        {"ñ\u2028\n", R"("\u00f1\u2028\n")"},
        {"", R"("")"},
    };
    for (const auto& c : casos) {
        const std::string hecho = rellenar_plantilla(plantilla, {{"@A@", c.valor}, {"@B@", "b"}});
        EXPECT_EQ(hecho, "const a = " + std::string(c.literal) +
                             R"(; const b = "b"; const otra = )" + std::string(c.literal) +
                             "; const suelta = @A@;")
            << c.valor;
    }
}

// The interface in both windows, and two product pages over the main window: any product's,
// and the invoicing product's till. Every call that passes the grants is answered "atendida".
struct Paginas {
    AplicacionEnMemoria app;
    Paginas() {
        auto principal = app.anadir_ventana("main");
        DescripcionVentana calculadora;
        calculadora.etiqueta = "calculadora";
        calculadora.pagina = "index.html?utilidad=calculadora";
        EXPECT_TRUE(app.crear_ventana(calculadora));
        for (auto [etiqueta, direccion] :
             {std::pair{"producto-crm", "https://crm.quenlora.example/"},
              std::pair{"producto-facturacion", "https://facturacion.quenlora.example/tpv"}}) {
            DescripcionVista d;
            d.etiqueta = etiqueta;
            d.direccion = direccion;
            EXPECT_TRUE(app.crear_vista(*principal, d));
        }
        app.fijar_despachador([](Llamada& ll) {
            ll.respuesta.responder(Json("atendida"));
            return true;
        });
    }
};

Resultado rechazo(std::string_view texto) {
    return std::unexpected(Json(texto));
}

TEST(Puente, UnaLlamadaDePaginaPasaPorLasConcesionesComoEnLaVentana) {
    Paginas p;
    const std::pair<std::string, concesiones::Origen> vistas[] = {
        {"main", concesiones::origen_de("quenlora-app://localhost/index.html")},
        {"calculadora",
         concesiones::origen_de("quenlora-app://localhost/index.html?utilidad=calculadora")},
        {"producto-crm", concesiones::origen_de("https://crm.quenlora.example/")},
        {"producto-facturacion",
         concesiones::origen_de("https://facturacion.quenlora.example/tpv")},
    };
    int admitidas = 0, rechazadas = 0;
    for (const auto& [vista, origen] : vistas) {
        const std::string ventana = vista == "calculadora" ? "calculadora" : "main";
        for (const auto& c : concesiones::permitidos()) {
            SCOPED_TRACE(vista + " " + std::string(c.clave));
            const bool admitida = concesiones::admitir(c.clave, ventana, origen).has_value();
            EXPECT_EQ(prueba::invocar(p.app, std::string(c.clave), Json::object(), vista),
                      admitida ? Resultado(Json("atendida"))
                               : rechazo(concesiones::texto_de_rechazo(c.clave)));
            ++(admitida ? admitidas : rechazadas);
        }
    }
    EXPECT_GT(admitidas, 0);
    EXPECT_GT(rechazadas, 0);
}

TEST(Puente, UnaOrdenDelShellYUnaPropiaSeRechazanIgual) {
    Paginas p;
    for (const char* clave : {"ajustes_guardar", "plugin:webview|set_webview_zoom"})
        EXPECT_EQ(prueba::invocar(p.app, clave, Json::object(), "calculadora"),
                  rechazo("Command " + std::string(clave) + " not allowed by ACL"));
    for (const char* clave : {"ajustes_leer", "plugin:event|listen"}) {
        EXPECT_EQ(prueba::invocar(p.app, clave, Json::object(), "producto-facturacion"),
                  rechazo("Command " + std::string(clave) + " not allowed by ACL"));
        EXPECT_EQ(prueba::invocar(p.app, clave), Resultado(Json("atendida")));
    }
}

TEST(Puente, ElDocumentoQueLaVistaConfirmoDecideNoLaEtiqueta) {
    Paginas p;
    auto principal = p.app.vista_en_memoria("main");
    // The main window's view at a product page gets none of the interface's commands.
    principal->fijar_direccion("https://crm.quenlora.example/");
    EXPECT_EQ(prueba::invocar(p.app, "ajustes_leer"),
              rechazo("Command ajustes_leer not allowed by ACL"));
    // The till page in the main window's own view is the till, whatever the view's label.
    principal->fijar_direccion("https://facturacion.quenlora.example/tpv/cierre");
    EXPECT_EQ(prueba::invocar(p.app, "estado_app"), Resultado(Json("atendida")));
    principal->fijar_direccion("quenlora-app://localhost/index.html#/ajustes");
    EXPECT_EQ(prueba::invocar(p.app, "ajustes_leer"), Resultado(Json("atendida")));
}

TEST(Puente, UnMensajeMalFormadoNoLlegaANada) {
    Paginas p;
    int despachadas = 0;
    p.app.fijar_despachador([&](Llamada& ll) {
        ++despachadas;
        ll.respuesta.responder(nullptr);
        return true;
    });
    auto enviar = [&](const std::string& mensaje) {
        auto f = p.app.enviar_mensaje("main", mensaje);
        return prueba::obtener(f);
    };
    const Json llamada = {{"comando", "ajustes_leer"}, {"argumentos", Json::object()}};
    EXPECT_EQ(enviar("[]"), rechazo("mensaje del puente no válido"));
    // Arguments nested past the reader's limit never reach a command.
    const std::string hondo = std::string(100'000, '[') + std::string(100'000, ']');
    Json m = llamada;
    m["argumentos"] = "@";
    std::string texto = m.dump();
    texto.replace(texto.find("\"@\""), 3, R"({"documento":)" + hondo + "}");
    EXPECT_TRUE(
        enviar(texto).error().get<std::string>().starts_with("mensaje del puente no válido: "));
    EXPECT_TRUE(enviar("{").error().get<std::string>().starts_with("mensaje del puente no válido"));
    EXPECT_EQ(despachadas, 0);
    EXPECT_EQ(prueba::invocar(p.app, "ajustes_leer"), Resultado(Json(nullptr)));
    EXPECT_EQ(despachadas, 1);
}

// A reader whose reading waits at a gate the test opens, and which notes the order in which it
// took the calls (by their command name) before it reads each one as the bridge does. The gate
// opens too when the test ends, however it ends: a failed assertion must fail the test, not
// leave the runtime waiting for a held reader as the application closes.
class LectorRetenido {
  public:
    explicit LectorRetenido(Aplicacion& app) {
        auto lector = std::make_shared<LectorDelPuente>(
            [puerta = puerta_](Aplicacion&, std::shared_ptr<VistaWeb> v, DocumentoEmisor,
                               std::string texto, Respuesta r) {
                {
                    std::unique_lock l(puerta->m);
                    ++puerta->retenidas;
                    puerta->cv.notify_all();
                    puerta->cv.wait(l, [&] { return puerta->abierta; });
                    puerta->orden.push_back(Json::parse(texto).at("comando").get<std::string>());
                }
                r.responder(Json(v->etiqueta()));
            });
        EXPECT_TRUE(app.estados().gestionar(lector));
    }
    ~LectorRetenido() { abrir(); }
    LectorRetenido(const LectorRetenido&) = delete;
    LectorRetenido& operator=(const LectorRetenido&) = delete;

    void esperar_la_primera() {
        std::unique_lock l(puerta_->m);
        ASSERT_TRUE(
            puerta_->cv.wait_for(l, prueba::limite, [&] { return puerta_->retenidas > 0; }));
    }
    void abrir() {
        std::lock_guard l(puerta_->m);
        puerta_->abierta = true;
        puerta_->cv.notify_all();
    }
    // The calls read so far, in the order they were taken.
    std::vector<std::string> orden() {
        std::lock_guard l(puerta_->m);
        return puerta_->orden;
    }

  private:
    struct Puerta {
        std::mutex m;
        std::condition_variable cv;
        bool abierta = false;
        int retenidas = 0;
        std::vector<std::string> orden;
    };
    // Shared with the reader, which may still be reading once the test has let go of this.
    std::shared_ptr<Puerta> puerta_ = std::make_shared<Puerta>();
};

std::string llamada_a(std::string_view comando) {
    return Json{{"comando", comando}, {"argumentos", Json::object()}}.dump();
}

TEST(Puente, LasLlamadasDeUnaVistaQueSeAmontonanSeRechazanSinFrenarALasDemas) {
    Paginas p;
    LectorRetenido retenido(p.app);
    std::vector<std::future<Resultado>> de_la_pagina;
    // The first call is taken and held at the gate; the next ones wait in the page's line.
    de_la_pagina.push_back(p.app.enviar_mensaje("main", llamada_a("a0")));
    retenido.esperar_la_primera();
    for (std::size_t i = 1; i <= LectorDelPuente::maximo_en_espera; ++i)
        de_la_pagina.push_back(p.app.enviar_mensaje("main", llamada_a("a" + std::to_string(i))));
    auto de_mas = p.app.enviar_mensaje("main", llamada_a("de-mas"));
    auto de_otra = p.app.enviar_mensaje("producto-crm", llamada_a("b"));
    // Refused at once, while every earlier call still waits.
    EXPECT_EQ(prueba::obtener(de_mas), rechazo(texto_puente_saturado));
    // The other view's call in its line too before the reader goes on, or the reader could
    // take the first view's next calls before it came.
    p.app.hilo_principal().esperar_vacio();
    retenido.abrir();
    for (auto& f : de_la_pagina)
        EXPECT_EQ(prueba::obtener(f), Resultado(Json("main")));
    EXPECT_EQ(prueba::obtener(de_otra), Resultado(Json("producto-crm")));
    // Each view's calls in the order they came; the other view's call is read in its turn,
    // second, not behind the whole line of the first.
    const auto orden = retenido.orden();
    ASSERT_EQ(orden.size(), LectorDelPuente::maximo_en_espera + 2);
    EXPECT_EQ(orden[0], "a0");
    EXPECT_EQ(orden[1], "a1");
    EXPECT_EQ(orden[2], "b");
    for (std::size_t i = 3; i < orden.size(); ++i)
        EXPECT_EQ(orden[i], "a" + std::to_string(i - 1));
}

// A call of exactly `bytes` bytes of text.
std::string llamada_de(std::string_view comando, std::size_t bytes) {
    std::string texto = R"({"comando":")" + std::string(comando) + R"(","argumentos":{"x":""}})";
    texto.insert(texto.size() - 3, bytes - texto.size(), 'x');
    return texto;
}

TEST(Puente, LoQueEsperaUnaVistaTieneUnTopeDeBytesQueSeAdmiteHastaElUltimo) {
    Paginas p;
    LectorRetenido retenido(p.app);
    std::vector<std::future<Resultado>> admitidas;
    admitidas.push_back(p.app.enviar_mensaje("main", llamada_a("a0")));
    retenido.esperar_la_primera();
    // Whole messages up to 64 bytes short of the bound, then one byte too many, then exactly
    // the bound.
    constexpr std::size_t tope = LectorDelPuente::maximo_bytes_en_espera;
    constexpr std::size_t pequena = 64;
    std::size_t esperando = 0;
    for (int i = 1; esperando + maximo_mensaje <= tope - pequena; ++i) {
        const std::size_t bytes = std::min(maximo_mensaje, tope - pequena - esperando);
        admitidas.push_back(
            p.app.enviar_mensaje("main", llamada_de("a" + std::to_string(i), bytes)));
        esperando += bytes;
    }
    if (esperando < tope - pequena) {
        admitidas.push_back(
            p.app.enviar_mensaje("main", llamada_de("resto", tope - pequena - esperando)));
        esperando = tope - pequena;
    }
    auto de_mas = p.app.enviar_mensaje("main", llamada_de("de-mas", pequena + 1));
    admitidas.push_back(p.app.enviar_mensaje("main", llamada_de("justa", pequena)));
    EXPECT_EQ(prueba::obtener(de_mas), rechazo(texto_puente_saturado));
    retenido.abrir();
    for (auto& f : admitidas)
        EXPECT_EQ(prueba::obtener(f), Resultado(Json("main")));
    const auto orden = retenido.orden();
    EXPECT_EQ(orden.back(), "justa");
    EXPECT_EQ(std::ranges::count(orden, "de-mas"), 0);
}

// A view's calls wait only as long as the document that sent them: when the view commits
// another one or closes, those not yet read are dropped unread at once, and so is the answer of
// the one being read; the next document's calls are its own.
TEST(Puente, LasLlamadasDeUnDocumentoQueLaVistaDejaSeSueltanSinLeerse) {
    for (const bool cerrar : {false, true}) {
        SCOPED_TRACE(cerrar ? "cerrada" : "otro documento");
        Paginas p;
        LectorRetenido retenido(p.app);
        std::vector<std::future<Resultado>> del_documento;
        del_documento.push_back(p.app.enviar_mensaje("producto-crm", llamada_a("a0")));
        retenido.esperar_la_primera();
        for (const char* c : {"a1", "a2", "a3"})
            del_documento.push_back(p.app.enviar_mensaje("producto-crm", llamada_a(c)));
        p.app.hilo_principal().esperar_vacio();
        auto vista = p.app.vista_en_memoria("producto-crm");
        if (cerrar)
            ASSERT_TRUE(vista->cerrar());
        else
            vista->fijar_direccion("https://crm.quenlora.example/otra");
        // Dropped while the reader still holds the first call.
        for (std::size_t i = 1; i < del_documento.size(); ++i) {
            ASSERT_EQ(del_documento[i].wait_for(prueba::limite), std::future_status::ready);
            EXPECT_THROW(del_documento[i].get(), std::future_error) << "contestada";
        }
        auto del_siguiente = p.app.enviar_mensaje("producto-crm", llamada_a("b"));
        retenido.abrir();
        ASSERT_EQ(del_documento[0].wait_for(prueba::limite), std::future_status::ready);
        EXPECT_THROW(del_documento[0].get(), std::future_error) << "contestada";
        EXPECT_EQ(prueba::obtener(del_siguiente),
                  cerrar ? rechazo("no hay vista producto-crm") : Resultado(Json("producto-crm")));
        const std::vector<std::string> leidas =
            cerrar ? std::vector<std::string>{"a0"} : std::vector<std::string>{"a0", "b"};
        EXPECT_EQ(retenido.orden(), leidas);
    }
}

TEST(Puente, UnMensajeSeLeeFueraDelHiloPrincipalYSuOrdenSeDespachaEnEl) {
    Paginas p;
    std::thread::id principal, despachada;
    p.app.hilo_principal().ejecutar([&] { principal = std::this_thread::get_id(); });
    p.app.fijar_despachador([&](Llamada& ll) {
        despachada = std::this_thread::get_id();
        ll.respuesta.responder(nullptr);
        return true;
    });
    // A text that does not read is answered by the reader itself.
    std::thread::id rechazada;
    std::promise<void> hecho;
    p.app.hilo_principal().ejecutar([&] {
        recibir(p.app, p.app.vista("main"), "{", Respuesta([&](Resultado r) {
                    EXPECT_FALSE(r.has_value());
                    rechazada = std::this_thread::get_id();
                    hecho.set_value();
                }));
    });
    ASSERT_EQ(hecho.get_future().wait_for(prueba::limite), std::future_status::ready);
    EXPECT_NE(rechazada, principal);
    EXPECT_EQ(prueba::invocar(p.app, "ajustes_leer"), Resultado(Json(nullptr)));
    EXPECT_EQ(despachada, principal);
}

TEST(Puente, UnNombreAdmitidoSinFilaSeRechazaComoDesconocido) {
    Paginas p;
    p.app.fijar_despachador([](Llamada&) { return false; });
    EXPECT_EQ(prueba::invocar(p.app, "ajustes_leer"), rechazo("command ajustes_leer not found"));
    // No view with that label: nothing reaches the bridge.
    EXPECT_EQ(prueba::invocar(p.app, "ajustes_leer", Json::object(), "otra"),
              rechazo("no hay vista otra"));
}

} // namespace
} // namespace quenlora::puente

// The command bridge as every page meets it: the message its bridge script posts, the view's
// secret, the permission grants on the view's window and committed document, and the answer's
// envelope. The calls go through the in-memory application, the path a page takes in the
// window.

#include "nucleo/puente.hpp"

#include <gtest/gtest.h>

#include "apoyo/app_en_memoria.hpp"
#include "contexto/concesiones.hpp"
#include "plataforma/memoria/aplicacion.hpp"

namespace quenlora::puente {
namespace {

using memoria::AplicacionEnMemoria;

TEST(Puente, UnMensajeTraeSecretoComandoYArgumentos) {
    auto m = leer_mensaje(R"({"secreto":"s","comando":"ajustes_leer","argumentos":{"a":[1]}})");
    ASSERT_TRUE(m.has_value()) << m.error();
    EXPECT_EQ(m->secreto, "s");
    EXPECT_EQ(m->comando, "ajustes_leer");
    EXPECT_EQ(m->argumentos, Json({{"a", {1}}}));
}

TEST(Puente, UnMensajeMalFormadoSeRechaza) {
    for (
        std::string_view texto : {
            "",
            "no es json",
            "[]",
            R"({"comando":"ajustes_leer","argumentos":{}})",
            R"({"secreto":1,"comando":"ajustes_leer","argumentos":{}})",
            R"({"secreto":"s","comando":null,"argumentos":{}})",
            R"({"secreto":"s","comando":"ajustes_leer"})",
            // A repeated key could hide a second command name from a reader that keeps the
            // first one.
            R"({"secreto":"s","comando":"ajustes_leer","comando":"cerrar_sesion","argumentos":{}})",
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
        {R"({"secreto":"s","comando":"c","argumentos":{"doc":["t",{"a":1,"b":[{"x":1,"x":2}]}]}})",
         "doc", "duplicate field `x`"},
        {R"({"secreto":"s","comando":"c","argumentos":{"doc":1,"doc":2}})", "doc",
         "duplicate field `doc`"},
    };
    for (const auto& c : casos) {
        auto m = leer_mensaje(c.texto);
        ASSERT_TRUE(m.has_value()) << m.error();
        ASSERT_TRUE(m->repetida) << c.texto;
        EXPECT_EQ(m->repetida->argumento, c.argumento);
        EXPECT_EQ(m->repetida->descripcion, c.descripcion);
    }
    EXPECT_FALSE(
        leer_mensaje(R"({"secreto":"s","comando":"c","argumentos":{"a":{"b":1}}})")->repetida);
    EXPECT_EQ(
        leer_mensaje(R"({"secreto":"s","secreto":"t","comando":"c","argumentos":{}})").error(),
        "mensaje del puente no válido: duplicate field `secreto`");
}

TEST(Puente, ElSecretoDebeSerIgualEntero) {
    const std::string secreto = nuevo_secreto();
    EXPECT_EQ(secreto.size(), 43u);
    EXPECT_NE(secreto, nuevo_secreto());
    EXPECT_TRUE(mismo_secreto(secreto, secreto));
    EXPECT_FALSE(mismo_secreto(secreto, secreto.substr(0, 42)));
    EXPECT_FALSE(mismo_secreto(secreto, secreto + "x"));
    EXPECT_FALSE(mismo_secreto(secreto, ""));
    std::string otro = secreto;
    otro.back() = otro.back() == 'A' ? 'B' : 'A';
    EXPECT_FALSE(mismo_secreto(secreto, otro));
    // No view has an empty secret, so nothing matches one.
    EXPECT_FALSE(mismo_secreto("", ""));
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

TEST(Puente, SinElSecretoDeLaVistaOMalFormadaNoLlegaANada) {
    Paginas p;
    int despachadas = 0;
    p.app.fijar_despachador([&](Llamada& ll) {
        ++despachadas;
        ll.respuesta.responder(nullptr);
        return true;
    });
    const std::string de_otra = p.app.vista("calculadora")->documento().secreto();
    auto enviar = [&](const std::string& mensaje) {
        auto f = p.app.enviar_mensaje("main", mensaje);
        return prueba::obtener(f);
    };
    const Json llamada = {{"comando", "ajustes_leer"}, {"argumentos", Json::object()}};
    for (const Json& secreto : {Json(""), Json(de_otra), Json("x")}) {
        Json m = llamada;
        m["secreto"] = secreto;
        EXPECT_EQ(enviar(m.dump()), rechazo(texto_fuera_del_documento_principal)) << secreto;
    }
    EXPECT_EQ(enviar("[]"), rechazo("mensaje del puente no válido"));
    // Arguments nested past the reader's limit never reach a command.
    const std::string hondo = std::string(100'000, '[') + std::string(100'000, ']');
    Json m = llamada;
    m["secreto"] = p.app.vista("main")->documento().secreto();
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

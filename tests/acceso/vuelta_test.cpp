/*
 * Tests for the local callback that ends a browser login: reading the page texts, HTML-escaping
 * and framing the reply, judging each incoming request head against the expected state, and
 * building the authorization URL with its PKCE values. `juzgar_peticion` is checked case by case:
 * the outcome (`Fin`), the exact bytes sent back and the code it yields.
 */
#include "acceso/vuelta.hpp"

#include <gtest/gtest.h>

#include "acceso/login.hpp"
#include "apoyo_acceso.hpp"

namespace quenlora {
namespace {

// Order is title, body, error text; the error page uses the error text as title with an empty
// body.
const TextosDeVuelta textos{"Hecho", "Vuelve a la app", "No se pudo"};

// Like the token reader, this accepts an object with extra fields ignored or an array of exactly
// three strings.
TEST(Vuelta, LosTextosSeLeenDeObjetoODeLista) {
    EXPECT_EQ(textos_desde_json({{"error", "e"}, {"titulo", "t"}, {"cuerpo", "c"}, {"x", 1}}),
              (TextosDeVuelta{"t", "c", "e"}));
    EXPECT_EQ(textos_desde_json(Json::array({"t", "c", "e"})), (TextosDeVuelta{"t", "c", "e"}));
    EXPECT_EQ(textos_desde_json({{"titulo", "t"}, {"cuerpo", "c"}}).error(),
              "missing field `error`");
    EXPECT_EQ(textos_desde_json(Json::array({"t", "c"})).error(),
              "invalid length 2, expected struct TextosDeVuelta with 3 elements");
    EXPECT_EQ(textos_desde_json({{"titulo", 1}, {"cuerpo", "c"}, {"error", "e"}}).error(),
              "invalid type: an integer, expected a string");
}

TEST(Vuelta, LaPaginaEscapaSusTextosYCuentaBytes) {
    // `&`, `<`, `>` and `"` are escaped; the single quote is left as is.
    EXPECT_EQ(escapar_html(R"(a&b<c>d"e'f)"), "a&amp;b&lt;c&gt;d&quot;e'f");
    EXPECT_EQ(pagina_de_texto("<T>", "P&"),
              R"(<!doctype html><html><head><meta charset="utf-8"><title>&lt;T&gt;</title>)"
              R"(<meta name="viewport" content="width=device-width,initial-scale=1"></head>)"
              R"(<body style="font-family:system-ui,sans-serif;background:#fff;color:#111;)"
              R"(display:grid;place-items:center;)"
              R"(min-height:90vh;margin:0"><div style="text-align:center;max-width:28rem;)"
              R"(padding:1rem"><h1 style="font-size:1.4rem">&lt;T&gt;</h1><p style="color:#555">)"
              R"(P&amp;</p></div></body></html>)");
    const std::string pagina = pagina_de_texto("Sesión iniciada", "");
    EXPECT_EQ(respuesta_al_navegador("200 OK", pagina),
              "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                  std::to_string(pagina.size()) +
                  "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + pagina);
    // "ó" is two bytes.
    EXPECT_EQ(pagina.size(), pagina_de_texto("Sesion iniciada", "").size() + 2);
}

// Each row is a request head, the expected outcome, the reply and the extracted code. Only a
// matching state with a non-empty code yields `codigo`, percent-decoded ("c%2B1" gives "c+1").
// When state repeats, the last value counts: "state=otro&state=E" passes, while
// "state=E&state=otro" gets 400. Any `error` parameter, or an empty or absent code, cancels. A bad
// or missing state, which is case-sensitive, or a non-origin target answers 400 and keeps waiting.
// Any other method, path or malformed head answers 404.
TEST(Vuelta, CadaPeticionSeJuzgaContraElEstado) {
    using F = Veredicto::Fin;
    const std::string ok_exito =
        respuesta_al_navegador("200 OK", pagina_de_texto("Hecho", "Vuelve a la app"));
    const std::string ok_error =
        respuesta_al_navegador("200 OK", pagina_de_texto("No se pudo", ""));
    const std::string e400 = respuesta_al_navegador("400 Bad Request", "");
    const std::string e404 = respuesta_al_navegador("404 Not Found", "");
    const struct {
        std::string cabeza;
        F fin;
        std::string respuesta;
        std::string codigo;
    } casos[] = {
        {"GET /callback?state=E&code=c%2B1 HTTP/1.1\r\nHost: x\r\n\r\n", F::codigo, ok_exito,
         "c+1"},
        {"GET /callback?code=c&state=otro&state=E HTTP/1.1\r\n\r\n", F::codigo, ok_exito, "c"},
        {"GET\t/callback?state=E&code=c\tHTTP/1.1\n\n", F::codigo, ok_exito, "c"},
        {"GET /callback?state=E&code=c&error=access_denied HTTP/1.1\r\n\r\n", F::cancelado,
         ok_error, ""},
        {"GET /callback?state=E&error= HTTP/1.1\r\n\r\n", F::cancelado, ok_error, ""},
        {"GET /callback?state=E&code= HTTP/1.1\r\n\r\n", F::cancelado, ok_error, ""},
        {"GET /callback?state=E HTTP/1.1\r\n\r\n", F::cancelado, ok_error, ""},
        {"GET /callback?state=E&state=otro&code=c HTTP/1.1\r\n\r\n", F::seguir, e400, ""},
        {"GET /callback HTTP/1.1\r\n\r\n", F::seguir, e400, ""},
        {"GET /callback?code=c HTTP/1.1\r\n\r\n", F::seguir, e400, ""},
        {"GET /callback?state=e&code=c HTTP/1.1\r\n\r\n", F::seguir, e400, ""},
        // Targets that are not in origin form could name another authority.
        {"GET @otro.example/callback?state=E&code=c HTTP/1.1\r\n\r\n", F::seguir, e400, ""},
        {"GET :8080/callback?state=E&code=c HTTP/1.1\r\n\r\n", F::seguir, e400, ""},
        {"GET http://127.0.0.1/callback?state=E&code=c HTTP/1.1\r\n\r\n", F::seguir, e400, ""},
        {"GET //otro/callback?state=E&code=c HTTP/1.1\r\n\r\n", F::seguir, e400, ""},
        {"POST /callback?state=E&code=c HTTP/1.1\r\n\r\n", F::seguir, e404, ""},
        {"get /callback?state=E&code=c HTTP/1.1\r\n\r\n", F::seguir, e404, ""},
        {"GET /favicon.ico HTTP/1.1\r\n\r\n", F::seguir, e404, ""},
        {"GET /callback/?state=E&code=c HTTP/1.1\r\n\r\n", F::seguir, e404, ""},
        {"", F::seguir, e404, ""},
        {"GET", F::seguir, e404, ""},
        {"\xff\xfe /callback?state=E&code=c", F::seguir, e404, ""},
    };
    for (const auto& c : casos) {
        // "E" is the state this login expects.
        Veredicto v = juzgar_peticion(c.cabeza, "E", textos);
        EXPECT_EQ(v.fin, c.fin) << c.cabeza;
        EXPECT_EQ(v.respuesta, c.respuesta) << c.cabeza;
        EXPECT_EQ(v.codigo, c.codigo) << c.cabeza;
    }
}

// Parameters keep a fixed order, with spaces in the scope as '+' and the redirect URI
// percent-encoded. Asking for a fresh login appends `prompt=login`, and an unparsable panel URL is
// an internal error.
TEST(Autorizacion, LaDireccionLlevaSusParesEnOrden) {
    const std::string base = "https://panel.example/oidc/authorize?response_type=code&client_id="
                             "quenlora-app&redirect_uri=http%3A%2F%2F127.0.0.1%3A4321%2Fcallback"
                             "&scope=openid+email+profile+offline_access&state=S&nonce=N"
                             "&code_challenge=C&code_challenge_method=S256";
    EXPECT_EQ(url_de_autorizacion("https://panel.example", "http://127.0.0.1:4321/callback", "S",
                                  "N", "C", false),
              base);
    EXPECT_EQ(url_de_autorizacion("https://panel.example", "http://127.0.0.1:4321/callback", "S",
                                  "N", "C", true),
              base + "&prompt=login");
    auto mala = url_de_autorizacion("https://panel ejemplo", "r", "S", "N", "C", false);
    ASSERT_FALSE(mala);
    EXPECT_EQ(mala.error().tipo, TipoError::interno);
    EXPECT_TRUE(mala.error().texto.starts_with("url del panel: ")) << mala.error().texto;
}

TEST(Autorizacion, PkceS256YValoresAleatorios) {
    // The example verifier and challenge of RFC 7636, appendix B.
    EXPECT_EQ(desafio_pkce("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    // Unpadded base64url of 32 bytes is 43 characters and of 16 bytes is 22. Two draws must differ
    // and use only the URL-safe alphabet.
    const std::string a = aleatorio_base64url(32), b = aleatorio_base64url(32);
    EXPECT_EQ(a.size(), 43u);
    EXPECT_EQ(aleatorio_base64url(16).size(), 22u);
    EXPECT_NE(a, b);
    EXPECT_EQ(
        a.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
        std::string::npos);
}

} // namespace
} // namespace quenlora

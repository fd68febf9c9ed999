/*
 * Tests for the token layer: reading the panel's token response with `leer_tokens`, checking an
 * id_token's audience and expiry with `decodificar_id_token`, taking the person from its claims,
 * and sending form requests to the panel's token endpoint with `pedir_tokens`. The reader and
 * decoder tests are pure and use the fixed instant `en_2030`. The `PedirTokens` fixture runs a
 * test panel and queues its replies. It then checks what was sent and how each status, redirect or
 * missing client becomes an `ErrorApp`.
 */
#include "acceso/tokens.hpp"

#include <gtest/gtest.h>

#include "apoyo_acceso.hpp"
#include "base/cripto.hpp"

namespace quenlora {
namespace {

using namespace std::chrono_literals;
using prueba::afirmaciones_de_ana;
using prueba::token_de_identidad_sin_firmar;

// Fixed "now" for every expiry check, so results do not depend on the machine's clock; it equals
// `ahora` in the aud/exp test.
const auto en_2030 = std::chrono::system_clock::time_point(std::chrono::seconds(1893456000));

// The reader takes either an object with named fields or a four-element array in the order id,
// access, refresh, expires_in. Unknown fields are ignored and a null optional field reads as
// `std::nullopt`. The last case is the largest u64 value, which is still accepted.
TEST(Tokens, SeLeenDeUnObjetoODeUnaListaDeCuatro) {
    const struct {
        std::string_view cuerpo;
        Tokens esperado;
    } casos[] = {
        {R"({"id_token":"i","access_token":"a","refresh_token":"r","expires_in":60,"otra":[1]})",
         {"i", "a", "r", 60}},
        {R"({"access_token":"a","id_token":"i"})", {"i", "a", std::nullopt, std::nullopt}},
        {R"( {"id_token":"i","access_token":"a","refresh_token":null,"expires_in":null} )",
         {"i", "a", std::nullopt, std::nullopt}},
        {R"(["i","a","r",0])", {"i", "a", "r", 0}},
        {R"(["i","a",null,null])", {"i", "a", std::nullopt, std::nullopt}},
        {R"({"id_token":"i","access_token":"a","expires_in":18446744073709551615})",
         {"i", "a", std::nullopt, 18446744073709551615ull}},
    };
    for (const auto& c : casos) {
        auto t = leer_tokens(c.cuerpo);
        // ASSERT rather than EXPECT, so a failed read stops the case before `*t` is dereferenced.
        ASSERT_TRUE(t) << c.cuerpo << ": " << t.error();
        EXPECT_EQ(*t, c.esperado) << c.cuerpo;
    }
}

// Each rejection has an exact message: duplicate or missing fields, wrong JSON types, negative or
// fractional `expires_in`, arrays not of length four, and a bare scalar.
TEST(Tokens, ElLectorEsEstricto) {
    const struct {
        std::string_view cuerpo;
        std::string_view error;
    } casos[] = {
        {R"({"id_token":"i","access_token":"a","access_token":"b"})",
         "duplicate field `access_token`"},
        {R"({"access_token":"a"})", "missing field `id_token`"},
        {R"({"id_token":"i"})", "missing field `access_token`"},
        {R"({"id_token":"i","access_token":"a","expires_in":-1})",
         "invalid value: integer `-1`, expected u64 in field `expires_in`"},
        {R"({"id_token":"i","access_token":"a","expires_in":1.5})",
         "invalid type: a floating point number, expected u64 in field `expires_in`"},
        {R"({"id_token":"i","access_token":"a","expires_in":"60"})",
         "invalid type: a string, expected u64 in field `expires_in`"},
        {R"({"id_token":5,"access_token":"a"})",
         "invalid type: an integer, expected a string in field `id_token`"},
        {R"({"id_token":"i","access_token":"a","refresh_token":true})",
         "invalid type: a boolean, expected a string in field `refresh_token`"},
        {R"(["i","a","r"])", "invalid length 3, expected struct Tokens with 4 elements"},
        {R"(["i","a","r",1,2])", "invalid length 5, expected struct Tokens with 4 elements"},
        {R"("i")", "invalid type: a string, expected struct Tokens"},
    };
    for (const auto& c : casos) {
        auto t = leer_tokens(c.cuerpo);
        ASSERT_FALSE(t) << c.cuerpo;
        EXPECT_EQ(t.error(), c.error) << c.cuerpo;
    }
    // Trailing non-space text after a complete object is rejected.
    EXPECT_FALSE(leer_tokens(R"({"id_token":"i","access_token":"a"} x)"));
    using namespace std::string_literals;
    // The `s` suffix keeps the bytes after the NUL in the string; a plain literal would end at
    // `\0` and the input would read as valid.
    EXPECT_FALSE(leer_tokens("{\"id_token\":\"i\",\"access_token\":\"a\"}\0x"s));
    EXPECT_FALSE(leer_tokens(""));
}

// Truncated JSON, trailing garbage and invalid UTF-8 all fail, and no error text may quote the
// token's contents, so a secret cannot reach messages or logs.
TEST(Tokens, UnFalloDeLecturaNoCitaElTextoDeLaRespuesta) {
    for (std::string_view cuerpo : {R"({"id_token":"i","access_token":"secreto-de-acceso)",
                                    R"({"id_token":"i","access_token":"secreto-de-acceso"x})",
                                    "{\"access_token\":\"secreto-de-acceso\xff\"}"}) {
        auto t = leer_tokens(cuerpo);
        ASSERT_FALSE(t);
        EXPECT_EQ(t.error().find("secreto"), std::string::npos) << t.error();
    }
}

// The token has just come from the panel, so its times are the panel's clock: an "exp" past by
// more than the allowance says that this clock is off, unless "iat" shows that it is right.
TEST(IdToken, SeComprueban_audYexpConHolguraParaElReloj) {
    // A null value in `cambios` removes that claim from Ana's claims; any other value replaces it.
    auto con = [](Json cambios) {
        Json a = afirmaciones_de_ana();
        for (auto& [k, v] : cambios.items()) {
            if (v.is_null())
                a.erase(k);
            else
                a[k] = v;
        }
        return token_de_identidad_sin_firmar(a);
    };
    const std::int64_t ahora = 1893456000;
    // An empty optional means the case must decode successfully.
    const std::optional<ErrorApp> vale;
    const auto no_autorizado = std::optional(ErrorApp::unauthorized());
    const auto reloj = std::optional(ErrorApp::reloj());
    const struct {
        Json cambios;
        std::optional<ErrorApp> error;
    } casos[] = {
        {Json::object(), vale},
        {{{"aud", Json::array({"otro", "quenlora-app"})}}, vale},
        {{{"exp", ahora}}, vale},
        {{{"exp", ahora - 59.5}}, vale},
        {{{"aud", "otro"}}, no_autorizado},
        {{{"aud", Json::array({"otro"})}}, no_autorizado},
        {{{"aud", nullptr}}, no_autorizado},
        {{{"exp", "4102444800"}}, no_autorizado},
        {{{"exp", nullptr}}, no_autorizado},
        // Past the allowance: without "iat" nothing says this clock is right.
        {{{"exp", ahora - 60}}, reloj},
        {{{"exp", 1000}}, reloj},
        // This clock two hours ahead of the panel's: the token was issued an hour ago here.
        {{{"iat", ahora - 7200}, {"exp", ahora - 3600}}, reloj},
        {{{"iat", ahora - 61}, {"exp", 1000}}, reloj},
        {{{"iat", ahora + 61}, {"exp", 1000}}, reloj},
        // The clocks agree: the panel gave a token that had already expired.
        {{{"iat", ahora - 60}, {"exp", 1000}}, no_autorizado},
        {{{"iat", ahora + 60}, {"exp", 1000}}, no_autorizado},
        // This clock behind the panel's does not make an unexpired token unusable.
        {{{"iat", ahora + 7200}, {"exp", ahora + 10800}}, vale},
    };
    for (const auto& c : casos) {
        auto r = decodificar_id_token(con(c.cambios), en_2030);
        // Comparing with `std::unexpected` checks both the error's kind and its content.
        if (c.error)
            EXPECT_EQ(r, std::unexpected(*c.error)) << c.cambios.dump();
        else
            EXPECT_TRUE(r) << c.cambios.dump();
    }
}

// Structural faults in the token are internal errors. No dot means no claims segment, and padded
// base64 is refused. Non-JSON claims must not echo their text.
TEST(IdToken, UnaFormaMalaEsErrorInterno) {
    const std::string claims = cripto::base64_url(R"({"aud":"quenlora-app","exp":4102444800})");
    EXPECT_EQ(decodificar_id_token("sin-puntos", en_2030).error(),
              ErrorApp::interno("id_token sin cuerpo"));
    // Base64 padding is not base64url without padding.
    EXPECT_EQ(decodificar_id_token("h." + cripto::base64("{\"a\":1}") + ".", en_2030).error(),
              ErrorApp::interno("id_token: invalid base64"));
    auto no_json = decodificar_id_token("h." + cripto::base64_url("{secreto") + ".f", en_2030);
    ASSERT_FALSE(no_json);
    EXPECT_EQ(no_json.error().tipo, TipoError::interno);
    EXPECT_EQ(no_json.error().texto.find("secreto"), std::string::npos);
    // Without a second dot the claims run to the end.
    EXPECT_TRUE(decodificar_id_token("h." + claims, en_2030));
}

// Only string claims are taken: a null or non-string `email` becomes "" and a non-string `name`
// becomes `std::nullopt`. Unlike `con`, `update` keeps null values rather than erasing them.
TEST(IdToken, LaPersonaTomaSoloTextos) {
    auto persona = [](Json cambios) {
        Json a = afirmaciones_de_ana();
        a.update(cambios);
        return leer_persona(token_de_identidad_sin_firmar(a), en_2030).value();
    };
    EXPECT_EQ(persona(Json::object()), (Persona{"ana@example.com", "Ana"}));
    EXPECT_EQ(persona({{"email", nullptr}, {"name", 7}}), (Persona{"", std::nullopt}));
    EXPECT_EQ(persona({{"name", nullptr}}), (Persona{"ana@example.com", std::nullopt}));
    // Serialising renames the field to "nombre" and writes a missing name as JSON null.
    EXPECT_EQ(json::compacto(serializar_persona({"a@b", std::nullopt})),
              R"({"email":"a@b","nombre":null})");
    EXPECT_EQ(serializar_persona_opcional(std::nullopt), Json(nullptr));
}

// Test fixture that runs a test panel and holds the app under test.
class PedirTokens : public prueba::ConPanel {
  protected:
    // The refresh token has a space, '&', '=' and '+', so the request exercises form encoding.
    std::expected<Tokens, ErrorApp> pedir() {
        return pedir_tokens(*app, {{"grant_type", "refresh_token"},
                                   {"refresh_token", "r t&=+"},
                                   {"client_id", "quenlora-app"}});
    }
};

// Fields go out in the order given, with a space as '+' and '&', '=', '+' percent-encoded.
TEST_F(PedirTokens, EnviaElFormularioEnSuOrden) {
    panel.responder("POST", "/api/oidc/token",
                    prueba::con_json({{"id_token", "i"}, {"access_token", "a"}}));
    EXPECT_EQ(pedir(), (Tokens{"i", "a", std::nullopt, std::nullopt}));
    auto p = peticiones_de_token().at(0);
    EXPECT_EQ(p.metodo, "POST");
    EXPECT_EQ(p.cabecera("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(p.cuerpo,
              "grant_type=refresh_token&refresh_token=r+t%26%3D%2B&client_id=quenlora-app");
}

// 400 and 401 both mean the grant is no longer accepted (`unauthorized`). Other statuses carry
// status and body, with invalid UTF-8 replaced by U+FFFD (EF BF BD). A body that fails to read is
// a network error whose text omits the token.
TEST_F(PedirTokens, CadaRespuestaDelPanelTieneSuClase) {
    const struct {
        prueba::RespuestaDePrueba respuesta;
        ErrorApp error;
    } casos[] = {
        {prueba::con_estado(400, "codigo caducado"), ErrorApp::unauthorized()},
        {prueba::con_estado(401), ErrorApp::unauthorized()},
        {prueba::con_estado(403, "prohibido"), ErrorApp::panel(403, "prohibido")},
        {prueba::con_estado(500, "roto \xff"), ErrorApp::panel(500, "roto \xEF\xBF\xBD")},
        {prueba::con_json({{"access_token", "secreto-de-acceso"}}),
         ErrorApp::red("error decoding response body: missing field `id_token`")},
    };
    for (const auto& c : casos) {
        panel.encolar("POST", "/api/oidc/token", c.respuesta);
        auto r = pedir();
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), c.error) << c.respuesta.estado;
    }
    EXPECT_EQ(describir_error_app(ErrorApp::panel(403, "prohibido")),
              "el panel respondió 403: prohibido");
}

// 307, 308 and 302 are not followed. Each becomes a panel error with that status and an empty
// body, and the other server must receive nothing, so the refresh token never leaves the panel.
TEST_F(PedirTokens, UnaRedireccionEsUnIntercambioFallidoYElFormularioNoSaleDelPanel) {
    prueba::ServidorDePrueba ajeno{prueba::sin_tls};
    ajeno.responder("POST", "/robar", prueba::con_json({{"id_token", "i"}, {"access_token", "a"}}));
    for (int estado : {307, 308, 302}) {
        auto r = prueba::con_estado(estado);
        r.cabeceras = {{"Location", ajeno.origen() + "/robar"}};
        panel.encolar("POST", "/api/oidc/token", r);
        auto tokens = pedir();
        ASSERT_FALSE(tokens) << estado;
        EXPECT_EQ(tokens.error(), ErrorApp::panel(static_cast<std::uint16_t>(estado), ""))
            << estado;
    }
    EXPECT_TRUE(ajeno.peticiones().empty());
}

TEST_F(PedirTokens, SinPanelEsRedYSinClienteEsInterno) {
    // Port 1 on loopback is used as an address where the connection fails, giving a network error
    // with some text.
    app->sistema_en_memoria().fijar_variable("QUENLORA_PANEL_URL", "https://127.0.0.1:1");
    auto r = pedir();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().tipo, TipoError::red);
    EXPECT_FALSE(r.error().texto.empty());

    // Removing the HTTP client is reported as an internal error.
    app->fijar_cliente_http(std::nullopt);
    EXPECT_EQ(pedir().error(), ErrorApp::interno("sin cliente HTTP en esta prueba"));
}

} // namespace
} // namespace quenlora

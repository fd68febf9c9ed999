#include "contexto/traducciones.hpp"

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/json.hpp"
#include "base/utf8.hpp"

namespace quenlora::traducciones {
namespace {

// A table that fails to parse is reported as a test failure and read as an empty object, so the
// tests that follow still run.
Json leer_tabla(std::string_view idioma) {
    auto leida = json::leer(tabla(idioma));
    EXPECT_TRUE(leida.has_value()) << idioma << ": " << (leida ? "" : leida.error());
    return leida.value_or(Json::object());
}

// Every leaf as (dotted key, text); a leaf that is not a text is reported as a failure.
void aplanar(const Json& nodo, const std::string& prefijo,
             std::vector<std::pair<std::string, std::string>>& hojas) {
    for (const auto& [nombre, valor] : nodo.items()) {
        const std::string clave = prefijo.empty() ? nombre : prefijo + "." + nombre;
        if (valor.is_object()) {
            aplanar(valor, clave, hojas);
        } else {
            EXPECT_TRUE(valor.is_string()) << clave << " es " << json::describir_tipo(valor);
            hojas.emplace_back(clave, valor.is_string() ? valor.get<std::string>() : "");
        }
    }
}

// Key order is whatever `items()` gives, and the tree comparison relies on the same order for both
// languages.
std::vector<std::pair<std::string, std::string>> hojas(std::string_view idioma) {
    std::vector<std::pair<std::string, std::string>> resultado;
    aplanar(leer_tabla(idioma), "", resultado);
    return resultado;
}

std::set<std::string> marcadores(const std::string& texto) {
    // Captures the text between "{{" and the first "}}". Because a set is returned, a placeholder
    // used twice counts once.
    static const std::regex patron(R"(\{\{([^}]*)\}\})");
    std::set<std::string> nombres;
    for (std::sregex_iterator i(texto.begin(), texto.end(), patron), fin; i != fin; ++i)
        nombres.insert((*i)[1]);
    return nombres;
}

std::string texto(std::string_view idioma, const Json::json_pointer& puntero) {
    const Json t = leer_tabla(idioma);
    // A missing pointer yields "(falta)", which fails the comparison visibly; a present leaf that
    // is not a string makes `get` throw.
    return t.contains(puntero) ? t.at(puntero).get<std::string>() : "(falta)";
}

TEST(Traducciones, LasTablasGuardanSuFormaNativa) {
    for (std::string_view idioma : idiomas) {
        const std::string_view t = tabla(idioma);
        SCOPED_TRACE(std::string(idioma));
        EXPECT_FALSE(t.starts_with("\xEF\xBB\xBF"));
        // Each table must start with a brace, CRLF, a two-space indent and a quoted key, and end
        // with a brace and CRLF.
        EXPECT_TRUE(t.starts_with("{\r\n  \""));
        EXPECT_TRUE(t.ends_with("}\r\n"));
        EXPECT_TRUE(utf8::es_valido(t));
        EXPECT_EQ(t.find("\\u"), std::string_view::npos) << "los caracteres van tal cual";
        // Line endings must be CRLF only: each "\n" needs a "\r" before it, and each "\r" needs a
        // "\n" after it.
        for (std::size_t i = 0; i < t.size(); ++i) {
            if (t[i] == '\n') {
                ASSERT_TRUE(i > 0 && t[i - 1] == '\r') << "byte " << i;
            }
            if (t[i] == '\r') {
                ASSERT_TRUE(i + 1 < t.size() && t[i + 1] == '\n') << "byte " << i;
            }
        }
    }
}

TEST(Traducciones, EspanolEInglesTienenElMismoArbolDeClaves) {
    const auto es = hojas("es");
    const auto en = hojas("en");
    // The Spanish table has 348 leaves, and English must have the same keys at the same positions.
    ASSERT_EQ(es.size(), 348u);
    ASSERT_EQ(en.size(), es.size());
    for (std::size_t i = 0; i < es.size(); ++i)
        EXPECT_EQ(en[i].first, es[i].first);
    for (const auto& [clave, valor] : es)
        EXPECT_FALSE(valor.empty()) << clave;
    for (const auto& [clave, valor] : en)
        EXPECT_FALSE(valor.empty()) << clave;
}

TEST(Traducciones, ElCatalanSoloTraeClavesDelEspanol) {
    const auto es = hojas("es");
    const auto ca = hojas("ca");
    // Catalan carries only 41 leaves; each must exist somewhere in the Spanish tree, though in any
    // order.
    EXPECT_EQ(ca.size(), 41u);
    for (const auto& [clave, valor] : ca)
        EXPECT_TRUE(std::any_of(es.begin(), es.end(), [&](auto& h) { return h.first == clave; }))
            << clave;
}

TEST(Traducciones, CadaTraduccionLlevaLosMismosMarcadores) {
    const auto es = hojas("es");
    const std::set<std::string> conocidos = {"count", "nombre", "query", "version", "motivo"};
    for (std::string_view idioma : {"en", "ca"}) {
        for (const auto& [clave, valor] : hojas(idioma)) {
            const auto original =
                std::find_if(es.begin(), es.end(), [&](const auto& h) { return h.first == clave; });
            ASSERT_NE(original, es.end());
            // Compares placeholders as sets, so a translation may reorder them but not add, drop
            // or rename any.
            EXPECT_EQ(marcadores(valor), marcadores(original->second)) << idioma << " " << clave;
        }
    }
    for (const auto& [clave, valor] : es) {
        for (const auto& m : marcadores(valor))
            EXPECT_TRUE(conocidos.contains(m)) << clave;
        // A key is plural exactly when it ends in _one or _other, and only plural texts may carry
        // {{count}}.
        const bool plural = clave.ends_with("_one") || clave.ends_with("_other");
        EXPECT_EQ(plural, marcadores(valor).contains("count")) << clave;
        if (clave.ends_with("_one")) {
            // Cutting the 4 characters "_one" and adding "_other" turns "noLeidos_one" into
            // "noLeidos_other", which must also exist.
            const std::string otra = clave.substr(0, clave.size() - 4) + "_other";
            EXPECT_TRUE(std::any_of(es.begin(), es.end(), [&](auto& h) { return h.first == otra; }))
                << clave;
        }
    }
}

TEST(Traducciones, TextosQueLeeElLadoNativo) {
    const struct {
        std::string_view idioma;
        const char* clave;
        std::string esperado;
    } casos[] = {
        {"es", "/ajustes/bandeja/abrir", "Abrir Quenlora"},
        {"es", "/ajustes/bandeja/salir", "Salir de Quenlora"},
        {"es", "/producto/nombre/correo", "Correo"},
        {"es", "/producto/correo/noLeidos_one", "{{count}} mensaje sin leer"},
        {"es", "/producto/correo/noLeidos_other", "{{count}} mensajes sin leer"},
        {"en", "/ajustes/bandeja/abrir", "Open Quenlora"},
        {"en", "/ajustes/bandeja/salir", "Quit Quenlora"},
        {"en", "/producto/nombre/correo", "Mail"},
        {"en", "/producto/correo/noLeidos_one", "{{count}} unread message"},
        {"en", "/producto/correo/noLeidos_other", "{{count}} unread messages"},
        {"ca", "/ajustes/bandeja/abrir", "Obre Quenlora"},
        {"ca", "/ajustes/bandeja/salir", "Surt de Quenlora"},
        {"ca", "/producto/nombre/correo", "Correu"},
        {"ca", "/producto/correo/noLeidos_one", "{{count}} missatge sense llegir"},
        {"ca", "/producto/correo/noLeidos_other", "{{count}} missatges sense llegir"},
        {"ca", "/ajustes/bandeja/titulo", "Safata del sistema"},
        {"es", "/nav/home", "Inicio"},
        {"es", "/panel/listos_other", "Tienes {{count}} productos listos para abrir."},
    };
    // Clave strings are JSON pointers, so "/ajustes/bandeja/abrir" reaches the key abrir inside
    // bandeja inside ajustes.
    for (const auto& c : casos)
        EXPECT_EQ(texto(c.idioma, Json::json_pointer(c.clave)), c.esperado)
            << c.idioma << " " << c.clave;
}

TEST(Traducciones, CualquierOtroIdiomaDaLaTablaEspanola) {
    EXPECT_NE(tabla("en"), tabla("es"));
    EXPECT_NE(tabla("ca"), tabla("es"));
    // Matching is exact: upper case, a region tag, a one-letter code and the empty string all fall
    // back to Spanish.
    for (std::string_view otro : {"", "fr", "EN", "CA", "ca-ES", "e"})
        EXPECT_EQ(tabla(otro), tabla("es")) << otro;
}

} // namespace
} // namespace quenlora::traducciones

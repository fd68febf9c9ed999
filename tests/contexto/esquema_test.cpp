/*
 * Tests the internal scheme handler. responder looks the URL's path up in a resource table,
 * falling back from the path to path.html, then path/index.html and finally /index.html. It
 * answers with a body, a Content-Type and an Access-Control-Allow-Origin header for the given
 * origin. HTML answers also get a Content-Security-Policy from politica_con_hashes, which adds
 * 'self' and a sha256 hash per script to the configured policy. Failed lookups are traced through
 * a log callback, and tipo_de_contenido picks the media type from content and extension.
 */
#include "contexto/esquema.hpp"

#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "base/archivo.hpp"
#include "base/cripto.hpp"
#include "contexto/configuracion.hpp"

namespace quenlora::recursos {

// The resource table of test data, whose entries the tests compare with the files under carpeta.
const Tabla& tabla_de_prueba();

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
// QUENLORA_DATOS_PRUEBA comes from the build; its interfaz files hold the expected bodies.
const fs::path carpeta = fs::path(QUENLORA_DATOS_PRUEBA) / "interfaz";
constexpr std::string_view origen = "quenlora-app://localhost";

std::string en_disco(const std::string& ruta) {
    // value() throws if the file can't be read, so the test fails instead of comparing against an
    // empty body.
    return archivo::leer(carpeta / ruta).value();
}

Respuesta pedir(std::string_view url) {
    return responder(tabla_de_prueba(), url, origen);
}

// The sources of one directive of a policy header, in order.
std::vector<std::string> fuentes(std::string_view politica, std::string_view nombre) {
    std::vector<std::string> trozos;
    std::size_t desde = 0;
    // The last directive has no "; ", so find returns npos, which is clamped to size, and desde
    // becomes size + 2, ending the loop. For example, "a x; b y z" with nombre "b" gives {"y",
    // "z"}.
    while (desde <= politica.size()) {
        const auto hasta = std::min(politica.find("; ", desde), politica.size());
        const std::string_view d = politica.substr(desde, hasta - desde);
        // Matching the name plus a space keeps script-src from matching a longer directive name
        // that starts with it.
        if (d.starts_with(std::string(nombre) + " ")) {
            std::string_view resto = d.substr(nombre.size() + 1);
            while (!resto.empty()) {
                const auto fin = std::min(resto.find(' '), resto.size());
                trozos.emplace_back(resto.substr(0, fin));
                resto.remove_prefix(std::min(fin + 1, resto.size()));
            }
        }
        desde = hasta + 2;
    }
    return trozos;
}

// Every URL answers 200 with the origin header, and only HTML answers carry the policy. Paths that
// name no resource fall back to the entry page, including traversal written with %2E or %5C. A URL
// on another host gets the entry page even for a path that exists. An encoded slash or backslash
// and doubled slashes still reach the real file.
TEST(EsquemaInterno, TablaDePeticiones) {
    const std::string entrada = en_disco("index.html");
    const struct {
        std::string url;
        std::string cuerpo;
        std::string tipo;
        bool politica;
    } casos[] = {
        {"quenlora-app://localhost", entrada, "text/html", true},
        {"quenlora-app://localhost/", entrada, "text/html", true},
        {"quenlora-app://localhost/index.html", entrada, "text/html", true},
        {"quenlora-app://localhost/index.html?utilidad=calculadora", entrada, "text/html", true},
        {"quenlora-app://localhost/#/p/crm", entrada, "text/html", true},
        {"quenlora-app://localhost/p/crm", entrada, "text/html", true},
        {"quenlora-app://localhost/assets/", entrada, "text/html", true},
        {"quenlora-app://localhost/assets/../index.html", entrada, "text/html", true},
        {"quenlora-app://localhost/assets/%2E%2E/%2E%2E/etc/passwd", entrada, "text/html", true},
        {"quenlora-app://localhost/..%5C..%5Cindex.html", entrada, "text/html", true},
        {"https://evil.example/assets/index-Prueba01.js", entrada, "text/html", true},
        {"quenlora-app://localhost/ayuda", en_disco("ayuda.html"), "text/html", true},
        {"quenlora-app://localhost/guia/", en_disco("guia/index.html"), "text/html", true},
        {"quenlora-app://localhost/guia", en_disco("guia/index.html"), "text/html", true},
        {"quenlora-app://localhost/assets/index-Prueba01.js?v=2#x",
         en_disco("assets/index-Prueba01.js"), "text/javascript", false},
        {"quenlora-app://localhost/assets/App-Prueba03.js", en_disco("assets/App-Prueba03.js"),
         "text/javascript", false},
        {"quenlora-app://localhost/assets/index-Prueba02.css",
         en_disco("assets/index-Prueba02.css"), "text/css", false},
        {"quenlora-app://localhost/assets/geist-latin-Prueba04.woff2",
         en_disco("assets/geist-latin-Prueba04.woff2"), "application/font-woff", false},
        {"quenlora-app://localhost/marca/favicon-32.png", en_disco("marca/favicon-32.png"),
         "image/png", false},
        {"quenlora-app://localhost/marca%2Ffavicon-32.png", en_disco("marca/favicon-32.png"),
         "image/png", false},
        {"quenlora-app://localhost/marca%5Cfavicon-32.png", en_disco("marca/favicon-32.png"),
         "image/png", false},
        {"quenlora-app://localhost//marca///favicon-32.png", en_disco("marca/favicon-32.png"),
         "image/png", false},
        {"quenlora-app://localhost/marca/favicon.ico", en_disco("marca/favicon.ico"),
         "image/vnd.microsoft.icon", false},
        {"quenlora-app://localhost/marca/icono.svg", en_disco("marca/icono.svg"), "image/svg+xml",
         false},
        {"quenlora-app://localhost/datos/version.json", en_disco("datos/version.json"),
         "application/json", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.url);
        const Respuesta r = pedir(c.url);
        EXPECT_EQ(r.estado, 200);
        EXPECT_EQ(r.cuerpo, c.cuerpo);
        EXPECT_EQ(r.cabecera("Content-Type"), c.tipo);
        EXPECT_EQ(r.cabecera("Access-Control-Allow-Origin"), origen);
        EXPECT_EQ(r.cabecera("Content-Security-Policy").has_value(), c.politica);
    }
}

TEST(EsquemaInterno, LaPoliticaDeLaEntradaLlevaSelfYUnHashPorScript) {
    const Respuesta r = pedir("quenlora-app://localhost/");
    // The entry page carries exactly three headers in this fixed order.
    ASSERT_EQ(r.cabeceras.size(), 3u);
    EXPECT_EQ(r.cabeceras[0].first, "Access-Control-Allow-Origin");
    EXPECT_EQ(r.cabeceras[1].first, "Content-Type");
    EXPECT_EQ(r.cabeceras[2].first, "Content-Security-Policy");
    const std::string_view politica = *r.cabecera("Content-Security-Policy");

    std::set<std::string> servidos;
    for (const char* script : {"/assets/index-Prueba01.js", "/assets/App-Prueba03.js"}) {
        // Each expected hash is base64 of the sha256 of the script body as the handler serves it.
        const auto resumen = cripto::sha256(pedir(std::string(origen) + script).cuerpo);
        servidos.insert("'sha256-" + cripto::base64(std::string(resumen.begin(), resumen.end())) +
                        "'");
    }
    const auto script_src = fuentes(politica, "script-src");
    ASSERT_EQ(script_src.size(), 3u) << politica;
    EXPECT_EQ(script_src[0], "'self'");
    // 'self' comes first; the hashes are compared as a set, so their order is not checked.
    EXPECT_EQ(std::set<std::string>(script_src.begin() + 1, script_src.end()), servidos);

    // Every other directive stays as configured.
    std::string sin_hashes(politica);
    for (const auto& h : servidos)
        sin_hashes.erase(sin_hashes.find(" " + h), h.size() + 1);
    EXPECT_EQ(sin_hashes, configuracion::politica_de_seguridad);
}

TEST(EsquemaInterno, LaPoliticaAnadeSelfUnaVezYSoloDondeHayHashes) {
    const Hash hashes[] = {{TipoDeHash::script, "'sha256-a'"},
                           {TipoDeHash::estilo, "'sha256-b'"},
                           {TipoDeHash::script, "'sha256-c'"}};
    // 'self' is added to a directive only when hashes go into it and it lacks 'self', and hashes
    // keep their order.
    EXPECT_EQ(politica_con_hashes("script-src 'self'; style-src 'unsafe-inline'", hashes),
              "script-src 'self' 'sha256-a' 'sha256-c'; style-src 'self' 'unsafe-inline' "
              "'sha256-b'");
    // Missing directives are appended at the end, and the doubled space after a separator is
    // collapsed.
    EXPECT_EQ(politica_con_hashes("default-src 'none';  img-src https:", hashes),
              "default-src 'none'; img-src https:; script-src 'self' 'sha256-a' 'sha256-c'; "
              "style-src 'self' 'sha256-b'");
    // With no hashes the policy stays untouched and gets no 'self'.
    EXPECT_EQ(politica_con_hashes("script-src https:; upgrade-insecure-requests", {}),
              "script-src https:; upgrade-insecure-requests");
}

// The entry's stored data can't be read, so the final fallback fails. The answer is a 500 in plain
// text, still with the origin header, with no policy and a non-empty message.
TEST(EsquemaInterno, SinPaginaDeEntradaLegibleRespondeQuinientos) {
    static constexpr Entrada rotas[] = {{"/index.html", "no es brotli"}};
    const Tabla tabla{rotas, {}, {}};
    const Respuesta r = responder(tabla, "quenlora-app://localhost/p/crm", origen);
    EXPECT_EQ(r.estado, 500);
    EXPECT_EQ(r.cabecera("Content-Type"), "text/plain");
    EXPECT_EQ(r.cabecera("Access-Control-Allow-Origin"), origen);
    EXPECT_FALSE(r.cabecera("Content-Security-Policy").has_value());
    EXPECT_FALSE(r.cuerpo.empty());
}

// Each fallback step logs one debug note naming the path that missed and the next candidate, and a
// direct hit logs nothing. The query is dropped before lookup, as /p/crm?x=1 shows. When even the
// entry page fails, one error note follows.
TEST(EsquemaInterno, CadaBusquedaFallidaSeAnotaComoDepuracionYElQuinientosComoError) {
    static constexpr Entrada rotas[] = {{"/index.html", "no es brotli"}};
    const Tabla sin_entrada{rotas, {}, {}};
    using Notas = std::vector<std::pair<Nivel, std::string>>;
    const auto d = Nivel::depuracion;
    const struct {
        const Tabla& tabla;
        std::string url;
        int estado;
        Notas notas;
    } casos[] = {
        {tabla_de_prueba(), "quenlora-app://localhost/", 200, {}},
        {tabla_de_prueba(), "quenlora-app://localhost/assets/index-Prueba01.js", 200, {}},
        {tabla_de_prueba(),
         "quenlora-app://localhost/ayuda",
         200,
         {{d, "recurso /ayuda no encontrado; se prueba /ayuda.html"}}},
        {tabla_de_prueba(),
         "quenlora-app://localhost/guia",
         200,
         {{d, "recurso /guia no encontrado; se prueba /guia.html"},
          {d, "recurso /guia.html no encontrado; se prueba /guia/index.html"}}},
        {tabla_de_prueba(),
         "quenlora-app://localhost/p/crm?x=1",
         200,
         {{d, "recurso /p/crm no encontrado; se prueba /p/crm.html"},
          {d, "recurso /p/crm.html no encontrado; se prueba /p/crm/index.html"},
          {d, "recurso /p/crm/index.html no encontrado; se prueba /index.html"}}},
        {sin_entrada,
         "quenlora-app://localhost/p/crm",
         500,
         {{d, "recurso /p/crm no encontrado; se prueba /p/crm.html"},
          {d, "recurso /p/crm.html no encontrado; se prueba /p/crm/index.html"},
          {d, "recurso /p/crm/index.html no encontrado; se prueba /index.html"},
          {Nivel::error, "No se encontró el recurso /p/crm ni la página de entrada"}}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.url);
        Notas notas;
        const Respuesta r = responder(c.tabla, c.url, origen, [&](Nivel n, std::string_view t) {
            notas.emplace_back(n, std::string(t));
        });
        EXPECT_EQ(r.estado, c.estado);
        EXPECT_EQ(notas, c.notas);
        // The error note is the last one logged, and its text becomes the 500 body.
        if (c.estado == 500 && !notas.empty()) {
            EXPECT_EQ(r.cuerpo, notas.back().second);
        }
    }
}

TEST(EsquemaInterno, ElTipoSeDecidePorLaFirmaYLuegoPorLaExtension) {
    const struct {
        const char* ruta;
        std::string contenido;
        const char* tipo;
    } casos[] = {
        {"a.bin", "\x89PNG\r\n", "image/png"},
        {"a.js", "  \n<!DOCTYPE html><p>", "text/html"},
        {"a.txt", "<html>", "text/html"},
        {"a.txt", "<htmlx", "text/plain"},
        {"a.js", "export {}", "text/javascript"},
        {"a.mjs", "", "text/javascript"},
        {"a.svg", "\x89PNG", "image/svg+xml"},
        {"a.woff2", "wOF2....", "application/font-woff"},
        {"a.ico", "\x00\x00\x01\x00"s, "image/vnd.microsoft.icon"},
        {"a.ico", "texto", "image/vnd.microsoft.icon"},
        {"a.jpg", "\xFF\xD8\xFF\xE0", "image/jpeg"},
        {"a.csv", "a,b", "text/csv"},
        {"a.less", "", "text/css"},
        {"a.jsonld", "{}", "application/ld+json"},
        {"a.desconocida", "hola", "text/html"},
        {"sin-punto", "hola", "text/html"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(tipo_de_contenido(c.ruta, c.contenido), c.tipo) << c.ruta;
}

} // namespace
} // namespace quenlora::recursos

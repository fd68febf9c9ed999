/*
 * Answers internal-scheme requests from the asset table. responder reduces the URL to a decoded
 * path, tries up to four keys built by clave_de, and keeps the first one that obtener decodes. It
 * then types the body with tipo_de_contenido and gives HTML answers a policy built by
 * politica_con_hashes. Every answer echoes the requesting window's origin as its allowed CORS
 * origin.
 */
#include "contexto/esquema.hpp"

#include <algorithm>
#include <array>

#include "base/ascii.hpp"
#include "base/url.hpp"
#include "base/utf8.hpp"
#include "contexto/configuracion.hpp"

namespace quenlora::recursos {

std::optional<std::string_view> Respuesta::cabecera(std::string_view nombre) const {
    for (const auto& [n, v] : cabeceras)
        if (n == nombre) return v;
    return std::nullopt;
}

namespace {

// The table key of a decoded path: its components joined with "/". Both "/" and "\" separate,
// runs of separators count as one, and ".." is a name like any other, so no request names
// anything outside the table.
std::string clave_de(std::string_view ruta) {
    // Example: "a//b\..\c" gives "/a/b/../c", and "" or "///" gives "/"; every result starts with
    // "/", like the table's keys.
    std::string clave;
    std::size_t desde = 0;
    while (desde <= ruta.size()) {
        // After the last separator, find_first_of yields npos; clamping it to the size lets the
        // final component run to the end. Equal bounds mean an empty component, which adds
        // nothing.
        const std::size_t hasta = std::min(ruta.find_first_of("/\\", desde), ruta.size());
        if (hasta > desde) {
            clave += '/';
            clave += ruta.substr(desde, hasta - desde);
        }
        desde = hasta + 1;
    }
    return clave.empty() ? "/" : clave;
}

// The HTML signatures of content sniffing: after leading white space, one of these tags (in
// any case) followed by a blank or ">".
bool parece_html(std::string_view datos) {
    const auto inicio = datos.find_first_not_of(" \t\n\f\r");
    if (inicio == std::string_view::npos) return false;
    datos.remove_prefix(inicio);
    // Tags match case-insensitively and only when a blank or ">" follows, so "<p>" counts but
    // "<pre>" does not. The size test below keeps that following character in range.
    static constexpr std::array<std::string_view, 17> etiquetas = {"<!DOCTYPE HTML",
                                                                   "<HTML",
                                                                   "<HEAD",
                                                                   "<SCRIPT",
                                                                   "<IFRAME",
                                                                   "<H1",
                                                                   "<DIV",
                                                                   "<FONT",
                                                                   "<TABLE",
                                                                   "<A",
                                                                   "<STYLE",
                                                                   "<TITLE",
                                                                   "<B",
                                                                   "<BODY",
                                                                   "<BR",
                                                                   "<P",
                                                                   "<!--"};
    return std::any_of(etiquetas.begin(), etiquetas.end(), [&](std::string_view e) {
        return ascii::empieza_sin_mayusculas(datos, e) && datos.size() > e.size() &&
               (datos[e.size()] == ' ' || datos[e.size()] == '>');
    });
}

std::optional<std::string_view> por_firma(std::string_view d) {
    const auto empieza = [&](std::string_view firma) { return d.starts_with(firma); };
    using namespace std::string_view_literals;
    // The sv literals keep embedded zero bytes in each signature's length; as plain C strings, the
    // signatures would end at their first zero byte.
    if (empieza("\x89PNG"sv)) return "image/png";
    if (empieza("\xFF\xD8\xFF"sv)) return "image/jpeg";
    if (empieza("GIF87a"sv) || empieza("GIF89a"sv)) return "image/gif";
    if (empieza("RIFF"sv) && d.size() >= 12 && d.substr(8, 4) == "WEBP") return "image/webp";
    if (empieza("\x00\x00\x01\x00"sv)) return "image/vnd.microsoft.icon";
    if (empieza("wOFF"sv) || empieza("wOF2"sv)) return "application/font-woff";
    if (empieza("\x00\x01\x00\x00\x00"sv) || empieza("OTTO"sv)) return "application/font-sfnt";
    if (empieza("%PDF"sv)) return "application/pdf";
    // The literal is split in two because a hex escape takes every hex digit after it, and "a" is
    // one; written together, the escape would swallow it.
    if (empieza("\x00"
                "asm"sv))
        return "application/wasm";
    if (parece_html(d)) return "text/html";
    if (empieza("<?xml"sv)) return "text/xml";
    return std::nullopt;
}

std::string_view por_extension(std::string_view ruta) {
    // Only the text after the last dot counts, case included. So "app.JS", or a path with no dot
    // (which is then compared whole), falls to the text/html default.
    const auto punto = ruta.rfind('.');
    const std::string_view ext = punto == std::string_view::npos ? ruta : ruta.substr(punto + 1);
    static constexpr std::pair<std::string_view, std::string_view> tipos[] = {
        {"css", "text/css"},
        {"less", "text/css"},
        {"sass", "text/css"},
        {"styl", "text/css"},
        {"csv", "text/csv"},
        {"html", "text/html"},
        {"ico", "image/vnd.microsoft.icon"},
        {"js", "text/javascript"},
        {"mjs", "text/javascript"},
        {"json", "application/json"},
        {"jsonld", "application/ld+json"},
        {"mp4", "video/mp4"},
        {"bin", "application/octet-stream"},
        {"rtf", "application/rtf"},
        {"svg", "image/svg+xml"},
        {"txt", "text/plain"},
    };
    for (const auto& [e, tipo] : tipos)
        if (e == ext) return tipo;
    return "text/html";
}

// Splits on any separator character and drops empty pieces, so "a;;b;" gives "a" and "b"; the
// pieces are views into texto.
std::vector<std::string_view> partes(std::string_view texto, std::string_view separadores) {
    std::vector<std::string_view> resultado;
    std::size_t desde = 0;
    while ((desde = texto.find_first_not_of(separadores, desde)) != std::string_view::npos) {
        const std::size_t hasta = std::min(texto.find_first_of(separadores, desde), texto.size());
        resultado.push_back(texto.substr(desde, hasta - desde));
        desde = hasta;
    }
    return resultado;
}

} // namespace

std::string_view tipo_de_contenido(std::string_view ruta_pedida, std::string_view contenido) {
    // Checked first because an SVG file may begin with "<?xml", which the signatures would call
    // text/xml; the test is case-sensitive.
    if (ruta_pedida.ends_with(".svg")) return "image/svg+xml";
    if (const auto tipo = por_firma(contenido)) return *tipo;
    return por_extension(ruta_pedida);
}

std::string politica_con_hashes(std::string_view politica, std::span<const Hash> hashes) {
    struct Directiva {
        std::string_view nombre;
        std::vector<std::string_view> fuentes;
    };
    std::vector<Directiva> directivas;
    for (std::string_view texto : partes(politica, ";")) {
        auto trozos = partes(texto, " \t\n\f\r");
        if (trozos.empty()) continue;
        directivas.push_back({trozos.front(), {trozos.begin() + 1, trozos.end()}});
    }
    // With no hash of this type, the directive stays as written. Otherwise the first directive of
    // that name receives the sources, or a new directive is appended at the end.
    const auto anadir = [&](std::string_view nombre, TipoDeHash tipo) {
        std::vector<std::string_view> nuevas;
        for (const Hash& h : hashes)
            if (h.tipo == tipo) nuevas.push_back(h.fuente);
        if (nuevas.empty()) return;
        auto d = std::find_if(directivas.begin(), directivas.end(),
                              [&](const Directiva& x) { return x.nombre == nombre; });
        if (d == directivas.end()) d = directivas.insert(directivas.end(), {nombre, {}});
        // "'self'" is put in front only when absent, so "script-src 'self'" plus two script hashes
        // becomes "script-src 'self' H1 H2" with no second "'self'".
        if (std::find(d->fuentes.begin(), d->fuentes.end(), "'self'") == d->fuentes.end())
            d->fuentes.insert(d->fuentes.begin(), "'self'");
        d->fuentes.insert(d->fuentes.end(), nuevas.begin(), nuevas.end());
    };
    anadir("script-src", TipoDeHash::script);
    anadir("style-src", TipoDeHash::estilo);

    std::string texto;
    // Rejoining normalises the input's white space to "; " between directives and single blanks
    // between sources.
    for (const Directiva& d : directivas) {
        if (!texto.empty()) texto += "; ";
        texto += d.nombre;
        for (std::string_view f : d.fuentes) {
            texto += ' ';
            texto += f;
        }
    }
    return texto;
}

Respuesta responder(const Tabla& tabla, std::string_view url, std::string_view origen_de_la_ventana,
                    const Anotador& anotar) {
    // The calculator window's "?utilidad=calculadora" is for the page, not for the lookup.
    url = url.substr(0, url.find_first_of("?#"));
    std::string_view ruta_cruda;
    // Only URLs on the internal origin yield a path; any other URL keeps an empty path and is
    // answered with the entry page.
    if (url.starts_with(configuracion::origen_interno))
        ruta_cruda = url.substr(configuracion::origen_interno.size());

    Respuesta respuesta;
    respuesta.cabeceras.emplace_back("Access-Control-Allow-Origin",
                                     std::string(origen_de_la_ventana));

    // One final "/" is dropped so that "crm/" falls back to "crm.html" rather than "crm/.html".
    if (ruta_cruda.ends_with('/')) ruta_cruda.remove_suffix(1);
    // Decoding comes before splitting, so "%2F" separates like "/" and "%2E%2E" becomes a plain
    // ".." component.
    std::string ruta = utf8::decodificar_con_perdida(url::decodificar_porcentajes(ruta_cruda));
    if (ruta.empty()) {
        ruta = "index.html";
    } else if (ruta.front() == '/') {
        ruta.erase(0, 1);
    }

    std::string clave;
    std::optional<std::string> datos;
    // Example: "crm" tries "/crm", "/crm.html", "/crm/index.html", then "/index.html"; an empty
    // path tries "/index.html" first and last.
    const std::array<std::string, 4> intentos = {clave_de(ruta), clave_de(ruta + ".html"),
                                                 clave_de(ruta + "/index.html"),
                                                 clave_de("index.html")};
    for (std::size_t i = 0; i < intentos.size(); ++i) {
        // obtener also answers nothing when an entry fails to decompress, so a damaged entry falls
        // through to the next key like a missing one.
        datos = obtener(tabla, intentos[i]);
        if (datos) {
            clave = intentos[i];
            break;
        }
        if (anotar && i + 1 < intentos.size())
            anotar(Nivel::depuracion,
                   "recurso " + intentos[i] + " no encontrado; se prueba " + intentos[i + 1]);
    }
    // Reached only when the entry page fails too; the body names the first key tried.
    if (!datos) {
        respuesta.estado = 500;
        respuesta.cabeceras.emplace_back("Content-Type", "text/plain");
        respuesta.cuerpo =
            "No se encontró el recurso " + clave_de(ruta) + " ni la página de entrada";
        if (anotar) anotar(Nivel::error, respuesta.cuerpo);
        return respuesta;
    }

    std::optional<std::string> politica;
    // The found key decides, so a request for "crm" answered by "/crm.html" or by the entry page
    // gets the policy. The policy is built from the global hashes plus those listed for that key.
    if (clave.ends_with(".html")) {
        *datos = utf8::decodificar_con_perdida(*datos);
        const auto lista = hashes(tabla, clave);
        politica = politica_con_hashes(configuracion::politica_de_seguridad, lista);
    }
    // The type comes from the requested path, not the found key. A fallback page is typed by its
    // bytes first and, if no signature matches, by the requested name.
    respuesta.cabeceras.emplace_back("Content-Type", std::string(tipo_de_contenido(ruta, *datos)));
    if (politica) respuesta.cabeceras.emplace_back("Content-Security-Policy", std::move(*politica));
    respuesta.cuerpo = std::move(*datos);
    return respuesta;
}

} // namespace quenlora::recursos

/*
 * Builds a standalone HTML page from plain text. Every piece of caller text goes through
 * escapar_html before it is spliced into the fixed markup, and the optional link is appended only
 * when present.
 */
#include "base/pagina_de_texto.hpp"

namespace quenlora {

std::string escapar_html(std::string_view texto) {
    std::string salida;
    // Reserving the input size is only a lower bound, since each escaped character grows the
    // output: "a<b" becomes "a&lt;b", six bytes from three.
    salida.reserve(texto.size());
    for (char c : texto) {
        switch (c) {
        case '&':
            salida += "&amp;";
            break;
        case '<':
            salida += "&lt;";
            break;
        case '>':
            salida += "&gt;";
            break;
        case '"':
            salida += "&quot;";
            break;
        default:
            salida += c;
        }
    }
    return salida;
}

std::string pagina_de_texto(std::string_view titulo, std::string_view parrafo,
                            const std::optional<EnlaceDeTexto>& enlace) {
    // The title is escaped once and used twice, in the page title and in the heading.
    const std::string t = escapar_html(titulo);
    std::string pagina =
        "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + t +
        "</title><meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
        "</head><body "
        "style=\"font-family:system-ui,sans-serif;background:#fff;color:#111;display:grid;"
        "place-items:center;min-height:90vh;margin:0\"><div style=\"text-align:center;"
        "max-width:28rem;padding:1rem\"><h1 style=\"font-size:1.4rem\">" +
        t + "</h1><p style=\"color:#555\">" + escapar_html(parrafo) + "</p>";
    // The address is escaped as well, so a double quote in it cannot close the href attribute
    // early.
    if (enlace)
        pagina += "<p><a href=\"" + escapar_html(enlace->direccion) + "\">" +
                  escapar_html(enlace->texto) + "</a></p>";
    return pagina + "</div></body></html>";
}

} // namespace quenlora

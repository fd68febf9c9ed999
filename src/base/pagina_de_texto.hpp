#pragma once
// A page of plain text that the program shows by itself, with no interface behind it: a heading,
// a paragraph and, when given, one link.

#include <optional>
#include <string>
#include <string_view>

namespace quenlora {

// "&", "<", ">" and the double quote as entities; nothing else (the single quote stays).
std::string escapar_html(std::string_view texto);

struct EnlaceDeTexto {
    std::string texto;
    std::string direccion;
};

// The whole page, with `titulo` as title and heading, `parrafo` below it and then `enlace`,
// all escaped; dark text on its own white, since a window's background may be transparent.
std::string pagina_de_texto(std::string_view titulo, std::string_view parrafo,
                            const std::optional<EnlaceDeTexto>& enlace = std::nullopt);

} // namespace quenlora

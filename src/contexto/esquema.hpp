#pragma once
// The internal scheme: answers the requests of the windows that show the embedded interface
// from the asset table. A pure function of the table, the request URL and the requesting
// window's origin; the shell routes the requests of the internal asset origin here.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "contexto/recursos.hpp"

namespace quenlora::recursos {

struct Respuesta {
    int estado = 200;
    std::vector<std::pair<std::string, std::string>> cabeceras; // in the order they were added
    std::string cuerpo;

    // The value of the first header with this name (exact name), if any.
    std::optional<std::string_view> cabecera(std::string_view nombre) const;
};

// How much a note of the scheme matters: a lookup that falls back is a detail, a request that
// no file answers is an error.
enum class Nivel { depuracion, error };

// Where the scheme's notes go (the shell passes the program's diagnostic log).
using Anotador = std::function<void(Nivel, std::string_view texto)>;

// Query and fragment are cut off; the path is percent-decoded and split on "/" and "\" (".."
// stays a plain component); a path that names no file falls back to path + ".html", then
// path + "/index.html", then the entry page. HTML answers carry the content-security policy with
// the table's script hashes. Each lookup that misses is noted at debug level with the key and
// the fallback tried next; an answer 500 is noted as an error with its text.
Respuesta responder(const Tabla& tabla, std::string_view url, std::string_view origen_de_la_ventana,
                    const Anotador& anotar = {});

// The content type of an answer: by extension alone for ".svg"; otherwise by the content's
// signature, and by the extension of the requested path when the signature says nothing.
std::string_view tipo_de_contenido(std::string_view ruta_pedida, std::string_view contenido);

// The policy with the hash sources added: "script-src" gets "'self'" (when it lacks it) and then
// the script hashes, "style-src" likewise with the style hashes.
std::string politica_con_hashes(std::string_view politica, std::span<const Hash> hashes);

} // namespace quenlora::recursos

#pragma once
// Links of the program's own scheme: reading and checking them, the one pending link that
// asks to open a product, and the handling of the links that reach the running program.
//
// A link is only ever a request: every malformed or refused link is dropped without a word
// and changes nothing, so a web page or another program cannot make the program act on more
// than "open this product of yours, at this page inside it".

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "acceso/enlaces_estado.hpp"
#include "base/json.hpp"
#include "base/url.hpp"
#include "plataforma/aplicacion.hpp"

namespace quenlora {

// A scan request: where to come back to, the query name of the result and the symbologies.
struct EnlaceEscanear {
    std::string volver; // an in-app path, optionally "#" and a fragment
    std::string param;  // "codigo" unless given
    std::vector<std::string> formatos;
    bool operator==(const EnlaceEscanear&) const = default;
};

using Enlace = std::variant<EnlaceAbrir, EnlaceEscanear>;

// A link of the scheme "quenlora" with the host "abrir" or "escanear" that passes its
// checks; none for every other address. The host is compared as written: the URL parser keeps
// the case of a host that is not a domain, so "quenlora://ABRIR/crm" is no link.
std::optional<Enlace> leer_enlace(const url::Url& direccion);
// For an address whose scheme and host were matched.
std::optional<Enlace> leer_enlace_abrir(const url::Url& direccion);
std::optional<Enlace> leer_enlace_escanear(const url::Url& direccion);

// A safe path inside an origin: "/" first but not "//", at most 1000 bytes, no control or
// white-space character, no "#", "@" or "\", no "..", no encoded dot, slash or backslash,
// no "://". Whatever passes cannot name another origin or climb out of the product.
bool validar_ruta_relativa(std::string_view ruta);

// A control or white-space character, "\" or "#".
bool tiene_caracter_vetado(std::string_view texto);

// Replaces the pending link.
void guardar_enlace_pendiente(Pendiente& pendiente, EnlaceAbrir enlace);

// {"clave": …, "ruta": … or null}, keys in this order.
Json serializar_enlace(const EnlaceAbrir& enlace);

// Acts on one address: an open link is kept as the pending link, the main window comes
// forward and every page hears "abrir-producto"; anything else does nothing. The link is
// stored before the event goes out, so a page that answers the event by asking for the
// pending link finds it. Runs on the main thread.
void atender_enlace(Aplicacion& app, const url::Url& direccion);

// The payload of a handed-over batch of links: a JSON array of absolute addresses. Anything
// else, or one element that is not such an address, and the whole batch is dropped.
void atender_enlaces_recibidos(Aplicacion& app, const Json& carga);

// The command: takes the pending link, leaving none; null when none is pending.
Json enlace_pendiente(Pendiente& pendiente);

} // namespace quenlora

#pragma once
// The WebKit side of the command bridge: the handler pages post to, the bridge script that
// holds a view's secret, the script that hands a page an event, and the origin test by which a
// view follows its committed document.

#include <string>
#include <string_view>

#include "base/json.hpp"

namespace quenlora::escritorio::puente {

// The name of the script message handler that pages post to.
inline constexpr std::string_view nombre_del_manejador = "quenlora";
// The page's function through which the shell hands it events.
inline constexpr std::string_view funcion_de_entrega = "__quenlora_entrega__";

// Whether two addresses share scheme, host and port: a page can change its address within its
// own origin without loading a new document, never across origins.
bool mismo_origen(std::string_view a, std::string_view b);

// The bridge script of a web view: the embedded script with its secret, the internal origin
// and the names above filled in.
std::string script_del_puente(std::string_view secreto);

// The script that hands one event to the listeners of the page that holds `secreto`.
std::string script_de_entrega(std::string_view secreto, std::string_view evento, const Json& carga);

} // namespace quenlora::escritorio::puente

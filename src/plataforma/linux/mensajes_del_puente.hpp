#pragma once
// The WebKit side of the command bridge: the program's own script world and the handler in it,
// the scripts of the two worlds (the page's object, the program's side that carries calls on),
// the events by which the two worlds pass texts, the script that hands a page an event, and the
// origin test by which a view follows its committed document.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/json.hpp"

namespace quenlora::escritorio::puente {

// The script world of the program's own scripts and handlers: no page script runs in it.
inline constexpr std::string_view mundo_del_programa = "quenlora";
// The name of the script message handler, in the program's world, that calls are posted to.
inline constexpr std::string_view nombre_del_manejador = "quenlora";
// The program world's function through which the shell hands the page an event.
inline constexpr std::string_view funcion_de_entrega = "__quenlora_entrega__";
// The events by which the two worlds pass their texts on the top document's window.
inline constexpr std::string_view evento_de_llamada = "quenlora:llamada";
inline constexpr std::string_view evento_de_respuesta = "quenlora:respuesta";
inline constexpr std::string_view evento_de_entrega = "quenlora:entrega";
// What starts the program's answer to a call, as the text with which WebKit rejects the call's
// promise: the program's script tells it from WebKit's own failures by this.
inline constexpr std::string_view marca_de_respuesta = "quenlora:sobre:";

// Calls of one document that wait for the program at a time, and calls that may wait behind
// them in the web process; far above what the interface or a till page has in flight.
inline constexpr std::size_t maximo_en_curso = 64;
inline constexpr std::size_t maximo_en_espera = 1024;

// Whether two addresses share scheme, host and port: a page can change its address within its
// own origin without loading a new document, never across origins.
bool mismo_origen(std::string_view a, std::string_view b);

// The page's side: the embedded script with the internal origin and the names above filled in.
std::string script_del_puente();
// The program's side, for its own script world.
std::string script_del_programa();

// The script, for the program's world, that hands one event to the page's listeners. The
// payload goes as JSON text, read there as JSON (where a key named `__proto__` is a key like
// any other, while in an object literal it would set the object's prototype).
std::string script_de_entrega(std::string_view evento, const Json& carga);

} // namespace quenlora::escritorio::puente

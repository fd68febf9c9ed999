#pragma once
// What travels over the command bridge between a page and the shell: the call a page posts,
// the envelope of the answer, the per-view secret and the bridge script that holds it.

#include <expected>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "plataforma/llamada.hpp"

namespace quenlora::escritorio::puente {

// The name of the script message handler that pages post to.
inline constexpr std::string_view nombre_del_manejador = "quenlora";
// The page's function through which the shell hands it events.
inline constexpr std::string_view funcion_de_entrega = "__quenlora_entrega__";

// One call as the bridge script posts it: {"secreto", "comando", "argumentos"}.
struct Mensaje {
    std::string secreto;
    std::string comando;
    Json argumentos;
};

// The error is the text with which the call is rejected.
std::expected<Mensaje, std::string> leer_mensaje(std::string_view texto);

// Compares in time that does not depend on where the texts differ.
bool mismo_secreto(std::string_view esperado, std::string_view recibido);

// A fresh secret for one web view: 32 random bytes, URL-safe Base64.
std::string nuevo_secreto();

// The text the page receives: {"ok": value} or {"error": value}, ASCII only.
std::string sobre(const Resultado& resultado);

inline constexpr std::string_view texto_fuera_del_documento_principal =
    "la llamada no viene del documento principal de la vista";

// Whether two addresses share scheme, host and port: a page can change its address within its
// own origin without loading a new document, never across origins.
bool mismo_origen(std::string_view a, std::string_view b);

// The bridge script of a web view: the embedded script with its secret, the internal origin
// and the names above filled in.
std::string script_del_puente(std::string_view secreto);

// The script that hands one event to the listeners of the page that holds `secreto`.
std::string script_de_entrega(std::string_view secreto, std::string_view evento, const Json& carga);

} // namespace quenlora::escritorio::puente

#pragma once
// What the sign-in answers the browser when it comes back to the loopback listener: the
// judgement of one raw request and the HTTP response with its small page.

#include <expected>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "base/pagina_de_texto.hpp"

namespace quenlora {

// The page texts in the interface's language.
struct TextosDeVuelta {
    std::string titulo; // heading when the sign-in succeeded
    std::string cuerpo; // paragraph when the sign-in succeeded
    std::string error;  // heading when the browser came back without a code
    bool operator==(const TextosDeVuelta&) const = default;
};

// An object with the three keys, or an array of the three texts in order.
std::expected<TextosDeVuelta, std::string> textos_desde_json(const Json& valor);

// One HTTP/1.1 response that closes the connection: `estado` is "200 OK", "400 Bad Request"
// or "404 Not Found".
std::string respuesta_al_navegador(std::string_view estado, std::string_view pagina);

// What one connection's request means to the waiting sign-in.
struct Veredicto {
    enum class Fin {
        seguir,    // not the awaited callback: answered, and the wait goes on
        codigo,    // the browser brought a code
        cancelado, // the browser came back without one
    };
    Fin fin = Fin::seguir;
    std::string respuesta; // the bytes to send back
    std::string codigo;    // with Fin::codigo
};

// Judges the request head as read (possibly cut short, possibly empty) against the state that
// the sign-in sent out.
Veredicto juzgar_peticion(std::string_view cabeza, std::string_view estado,
                          const TextosDeVuelta& textos);

} // namespace quenlora

/*
 * Turns the raw head of one request on the loopback listener into a verdict for the waiting
 * sign-in, together with the response bytes to send back. `juzgar_peticion` reads the request line
 * and accepts only a GET of /callback whose state matches the one sent out; it then tells a code
 * apart from an error or a missing code. Any other request is answered with 400 or 404 while the
 * wait goes on. Pages are built with `pagina_de_texto` from the texts that `textos_desde_json`
 * reads, then wrapped by `respuesta_al_navegador`.
 */
#include "acceso/vuelta.hpp"

#include <array>
#include <map>

#include "base/json_registro.hpp"
#include "base/url.hpp"
#include "base/utf8.hpp"

namespace quenlora {
namespace {

constexpr std::string_view ok = "200 OK";
constexpr std::string_view mala_peticion = "400 Bad Request";
constexpr std::string_view no_encontrada = "404 Not Found";

// Answers with an empty body and leaves the sign-in waiting.
Veredicto seguir(std::string_view estado) {
    return {Veredicto::Fin::seguir, respuesta_al_navegador(estado, ""), {}};
}

// The right state came back without a usable code: a 200 page holding only the error heading, and
// the sign-in ends as cancelled.
Veredicto sin_codigo(const TextosDeVuelta& textos) {
    return {Veredicto::Fin::cancelado,
            respuesta_al_navegador(ok, pagina_de_texto(textos.error, "")),
            {}};
}

} // namespace

std::expected<TextosDeVuelta, std::string> textos_desde_json(const Json& valor) {
    static constexpr std::array<json::Campo, 3> campos = {{{"titulo"}, {"cuerpo"}, {"error"}}};
    static constexpr auto miembros =
        std::make_tuple(&TextosDeVuelta::titulo, &TextosDeVuelta::cuerpo, &TextosDeVuelta::error);
    return json::leer_segun_esquema<TextosDeVuelta>(valor, "TextosDeVuelta", campos, miembros,
                                                    json::NombrarCampo::no);
}

std::string respuesta_al_navegador(std::string_view estado, std::string_view pagina) {
    std::string r = "HTTP/1.1 ";
    r += estado;
    // Content-Length is the page's size in bytes, which `size` gives for UTF-8 text.
    r += "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: ";
    r += std::to_string(pagina.size());
    r += "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
    r += pagina;
    return r;
}

Veredicto juzgar_peticion(std::string_view cabeza, std::string_view estado,
                          const TextosDeVuelta& textos) {
    // Bytes that are not valid UTF-8 are replaced rather than refused, so a garbled head still
    // gets an answer.
    const std::string texto = utf8::decodificar_con_perdida(cabeza);
    std::string_view linea = texto;
    // Only the first line counts; a head cut short with no newline is taken whole as the request
    // line, and a trailing CR is dropped.
    if (auto fin = linea.find('\n'); fin != std::string_view::npos) {
        linea = linea.substr(0, fin);
        if (linea.ends_with('\r')) linea.remove_suffix(1);
    }
    const auto palabras = utf8::dividir_en_blancos(linea);
    const std::string_view metodo = palabras.size() > 0 ? palabras[0] : std::string_view();
    const std::string_view destino = palabras.size() > 1 ? palabras[1] : std::string_view();

    // The target is read in origin form only, so that no crafted target ("@host/callback")
    // can name another authority. A connection that sent nothing has no target and asks, in
    // effect, for the root.
    static const url::Url base = url::analizar("http://127.0.0.1").value();
    auto direccion = url::analizar_destino(destino.empty() ? "/" : destino, base);
    if (!direccion) return seguir(mala_peticion);
    // A method other than GET, or any path but exactly /callback, is 404 whatever its query.
    if (metodo != "GET" || direccion->ruta() != "/callback") return seguir(no_encontrada);

    // When a name repeats, the last value wins, so "state=a&state=b" is checked as "b".
    std::map<std::string, std::string> pares;
    for (auto& p : direccion->parametros())
        pares[std::move(p.nombre)] = std::move(p.valor);
    auto recibido = pares.find("state");
    // A missing or different state is 400 and the wait goes on, so a stray request cannot end the
    // sign-in.
    if (recibido == pares.end() || recibido->second != estado) return seguir(mala_peticion);

    // An "error" parameter cancels even when a code came with it; an empty code counts as none.
    if (pares.contains("error")) return sin_codigo(textos);
    auto codigo = pares.find("code");
    if (codigo == pares.end() || codigo->second.empty()) return sin_codigo(textos);
    return {Veredicto::Fin::codigo,
            respuesta_al_navegador(ok, pagina_de_texto(textos.titulo, textos.cuerpo)),
            codigo->second};
}

} // namespace quenlora

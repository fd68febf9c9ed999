#include "plataforma/linux/mensajes_del_puente.hpp"

#include "base/cripto.hpp"
#include "base/url.hpp"
#include "contexto/configuracion.hpp"

namespace quenlora::escritorio::puente {

// The bridge script as written in puente.js, embedded when the program is built.
extern const std::string_view plantilla_del_puente;

namespace {

// ASCII only, so that no character can end a script literal early; invalid UTF-8 becomes
// U+FFFD instead of failing the answer.
std::string en_ascii(const Json& valor) {
    return valor.dump(-1, ' ', true, Json::error_handler_t::replace);
}

std::string reemplazar(std::string texto, std::string_view marca, std::string_view valor) {
    for (auto pos = texto.find(marca); pos != std::string::npos;
         pos = texto.find(marca, pos + valor.size()))
        texto.replace(pos, marca.size(), valor);
    return texto;
}

// "scheme://host:port" for any URL with a host (the custom internal scheme included).
std::optional<std::string> clave_de_origen(std::string_view direccion) {
    auto leida = url::analizar(direccion);
    if (!leida || !leida->host_crudo() || leida->host_crudo()->empty()) return std::nullopt;
    return leida->esquema() + "://" + leida->host();
}

} // namespace

bool mismo_origen(std::string_view a, std::string_view b) {
    auto origen_a = clave_de_origen(a);
    return origen_a && origen_a == clave_de_origen(b);
}

std::expected<Mensaje, std::string> leer_mensaje(std::string_view texto) {
    auto leido = json::leer(texto);
    if (!leido) return std::unexpected("mensaje del puente no válido: " + leido.error());
    if (!leido->is_object()) return std::unexpected(std::string("mensaje del puente no válido"));
    auto secreto = leido->find("secreto");
    auto comando = leido->find("comando");
    auto argumentos = leido->find("argumentos");
    if (secreto == leido->end() || !secreto->is_string() || comando == leido->end() ||
        !comando->is_string() || argumentos == leido->end())
        return std::unexpected(std::string("mensaje del puente no válido"));
    return Mensaje{secreto->get<std::string>(), comando->get<std::string>(),
                   std::move(*argumentos)};
}

bool mismo_secreto(std::string_view esperado, std::string_view recibido) {
    if (esperado.empty() || esperado.size() != recibido.size()) return false;
    unsigned char diferencia = 0;
    for (std::size_t i = 0; i < esperado.size(); ++i)
        diferencia |= static_cast<unsigned char>(esperado[i] ^ recibido[i]);
    return diferencia == 0;
}

std::string nuevo_secreto() {
    return cripto::base64_url(cripto::bytes_aleatorios(32));
}

std::string sobre(const Resultado& resultado) {
    Json s = Json::object();
    if (resultado)
        s["ok"] = *resultado;
    else
        s["error"] = resultado.error();
    return en_ascii(s);
}

std::string script_del_puente(std::string_view secreto) {
    std::string script(plantilla_del_puente);
    // Each value goes in as a JSON string literal, so no value can change the script.
    script = reemplazar(std::move(script), "\"@SECRETO@\"", en_ascii(Json(secreto)));
    script = reemplazar(std::move(script), "\"@ORIGEN_INTERNO@\"",
                        en_ascii(Json(configuracion::origen_interno)));
    script = reemplazar(std::move(script), "\"@MANEJADOR@\"", en_ascii(Json(nombre_del_manejador)));
    script = reemplazar(std::move(script), "\"@ENTREGA@\"", en_ascii(Json(funcion_de_entrega)));
    return script;
}

std::string script_de_entrega(std::string_view secreto, std::string_view evento,
                              const Json& carga) {
    return "window[" + en_ascii(Json(funcion_de_entrega)) + "]?.(" + en_ascii(Json(secreto)) + "," +
           en_ascii(Json(evento)) + "," + en_ascii(carga) + ");";
}

} // namespace quenlora::escritorio::puente

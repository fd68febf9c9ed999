#include "nucleo/puente.hpp"

#include <exception>

#include "base/cripto.hpp"
#include "contexto/concesiones.hpp"
#include "nucleo/argumentos.hpp"

namespace quenlora::puente {
namespace {

void atender(Aplicacion& app, std::shared_ptr<VistaWeb> vista, std::string_view texto,
             Respuesta& respuesta) {
    // Refused before it is read: a text of any size reaches here only from a transport that
    // could not tell its size sooner.
    if (texto.size() > maximo_mensaje) return respuesta.rechazar(Json(texto_mensaje_grande));
    auto mensaje = leer_mensaje(texto);
    if (!mensaje) return respuesta.rechazar(Json(mensaje.error()));
    // A sub-frame reaches the same handler; only the top document's bridge script knows the
    // secret.
    if (!mismo_secreto(vista->documento().secreto(), mensaje->secreto))
        return respuesta.rechazar(Json(texto_fuera_del_documento_principal));
    const auto origen = concesiones::origen_de(vista->documento().direccion());
    if (auto admitida =
            concesiones::admitir(mensaje->comando, vista->etiqueta_de_ventana(), origen);
        !admitida)
        return respuesta.rechazar(Json(admitida.error()));

    Llamada llamada;
    llamada.comando = std::move(mensaje->comando);
    llamada.argumentos = std::move(mensaje->argumentos);
    llamada.aplicacion = &app;
    llamada.vista = std::move(vista);
    llamada.respuesta = std::move(respuesta);
    llamada.repetida = std::move(mensaje->repetida);
    if (!app.despachar(llamada))
        llamada.respuesta.rechazar(Json(argumentos::orden_desconocida(llamada.comando)));
}

} // namespace

std::expected<Mensaje, std::string> leer_mensaje(std::string_view texto) {
    auto con_repetidas = json::leer_senalando_repetidas(texto);
    if (!con_repetidas)
        return std::unexpected("mensaje del puente no válido: " + con_repetidas.error());
    std::optional<ArgumentoConClaveRepetida> repetida;
    if (const auto& r = con_repetidas->repetida) {
        // Outside the arguments a repeated key could hide a second command name or secret from
        // a reader that keeps the first one.
        if (r->ruta.empty() || r->ruta.front() != "argumentos")
            return std::unexpected("mensaje del puente no válido: duplicate field `" + r->clave +
                                   "`");
        repetida = ArgumentoConClaveRepetida{r->ruta.size() > 1 ? r->ruta[1] : r->clave,
                                             "duplicate field `" + r->clave + "`"};
    }
    Json* leido = &con_repetidas->valor;
    if (!leido->is_object()) return std::unexpected(std::string("mensaje del puente no válido"));
    auto secreto = leido->find("secreto");
    auto comando = leido->find("comando");
    auto argumentos = leido->find("argumentos");
    if (secreto == leido->end() || !secreto->is_string() || comando == leido->end() ||
        !comando->is_string() || argumentos == leido->end())
        return std::unexpected(std::string("mensaje del puente no válido"));
    return Mensaje{secreto->get<std::string>(), comando->get<std::string>(), std::move(*argumentos),
                   std::move(repetida)};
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

std::string en_ascii(const Json& valor) {
    return valor.dump(-1, ' ', true, Json::error_handler_t::replace);
}

std::string rellenar_plantilla(std::string_view plantilla,
                               std::initializer_list<ValorDePlantilla> valores) {
    std::string texto(plantilla);
    for (const auto& [marca, valor] : valores) {
        const std::string buscada = "\"" + std::string(marca) + "\"";
        const std::string literal = en_ascii(Json(std::string(valor)));
        for (auto pos = texto.find(buscada); pos != std::string::npos;
             pos = texto.find(buscada, pos + literal.size()))
            texto.replace(pos, buscada.size(), literal);
    }
    return texto;
}

std::string sobre(const Resultado& resultado) {
    Json s = Json::object();
    if (resultado)
        s["ok"] = *resultado;
    else
        s["error"] = resultado.error();
    return en_ascii(s);
}

void recibir(Aplicacion& app, std::shared_ptr<VistaWeb> vista, std::string_view texto,
             Respuesta respuesta) {
    try {
        atender(app, std::move(vista), texto, respuesta);
    } catch (const std::exception&) { // NOLINT(bugprone-empty-catch)
        // A library that throws (the JSON reader) stops here; the call's answer handle,
        // dropped unused, rejects the call.
    }
}

} // namespace quenlora::puente

#include "nucleo/puente.hpp"

#include <cstdint>
#include <exception>

#include "contexto/concesiones.hpp"
#include "nucleo/argumentos.hpp"
#include "nucleo/lector_del_puente.hpp"

namespace quenlora::puente {
namespace {

// On the main thread: the grants of the document that sent the call decide, then the
// dispatcher runs the command. A call of a document the view has left since is refused unrun.
void despachar(Aplicacion& app, std::shared_ptr<VistaWeb> vista, DocumentoEmisor documento,
               Mensaje mensaje, Respuesta& respuesta) {
    if (!vista->documento().es_el_actual(documento.numero))
        return respuesta.rechazar(Json(concesiones::texto_de_rechazo(mensaje.comando)));
    const auto origen = concesiones::origen_de(documento.direccion);
    if (auto admitida = concesiones::admitir(mensaje.comando, vista->etiqueta_de_ventana(), origen);
        !admitida)
        return respuesta.rechazar(Json(admitida.error()));

    Llamada llamada;
    llamada.comando = std::move(mensaje.comando);
    llamada.argumentos = std::move(mensaje.argumentos);
    llamada.aplicacion = &app;
    llamada.vista = std::move(vista);
    llamada.respuesta = std::move(respuesta);
    llamada.repetida = std::move(mensaje.repetida);
    llamada.documento = std::move(documento);
    if (!app.despachar(llamada))
        llamada.respuesta.rechazar(Json(argumentos::orden_desconocida(llamada.comando)));
}

// On the reader thread: the text is read here, and only a call that reads well takes the main
// thread's time.
void leer(Aplicacion& app, std::shared_ptr<VistaWeb> vista, DocumentoEmisor documento,
          std::string texto, Respuesta respuesta) {
    try {
        auto mensaje = leer_mensaje(texto);
        std::string().swap(texto);
        if (!mensaje) return respuesta.rechazar(Json(mensaje.error()));
        app.en_hilo_principal([&app, vista = std::move(vista), documento = std::move(documento),
                               mensaje = std::move(*mensaje),
                               respuesta = std::move(respuesta)]() mutable {
            try {
                despachar(app, std::move(vista), std::move(documento), std::move(mensaje),
                          respuesta);
            } catch (const std::exception&) { // NOLINT(bugprone-empty-catch)
                // The call's answer handle, dropped unused, rejects the call.
            }
        });
    } catch (const std::exception&) { // NOLINT(bugprone-empty-catch)
        // A library that throws (the JSON reader) stops here; the call's answer handle,
        // dropped unused, rejects the call.
    }
}

// The answer goes to the document that sent the call and to no other: once the view has left
// it, the answer is dropped, on the main thread, where the platform lets go of what it kept
// for it.
Respuesta solo_para(Aplicacion& app, const std::shared_ptr<VistaWeb>& vista,
                    std::uint64_t documento, Respuesta respuesta) {
    return Respuesta([&app, vista = std::weak_ptr<VistaWeb>(vista), documento,
                      respuesta = std::move(respuesta)](Resultado resultado) mutable {
        if (auto v = vista.lock(); v && v->documento().es_el_actual(documento))
            return respuesta.enviar(std::move(resultado));
        if (app.es_hilo_principal()) return respuesta.descartar();
        app.en_hilo_principal(
            [respuesta = std::move(respuesta)]() mutable { respuesta.descartar(); });
    });
}

} // namespace

std::expected<Mensaje, std::string> leer_mensaje(std::string_view texto) {
    auto con_repetidas = json::leer_senalando_repetidas(texto);
    if (!con_repetidas)
        return std::unexpected("mensaje del puente no válido: " + con_repetidas.error());
    std::optional<ArgumentoConClaveRepetida> repetida;
    if (const auto& r = con_repetidas->repetida) {
        // Outside the arguments a repeated key could hide a second command name from a reader
        // that keeps the first one.
        if (r->ruta.empty() || r->ruta.front() != "argumentos")
            return std::unexpected("mensaje del puente no válido: duplicate field `" + r->clave +
                                   "`");
        repetida = ArgumentoConClaveRepetida{r->ruta.size() > 1 ? r->ruta[1] : r->clave,
                                             "duplicate field `" + r->clave + "`"};
    }
    Json* leido = &con_repetidas->valor;
    if (!leido->is_object()) return std::unexpected(std::string("mensaje del puente no válido"));
    auto comando = leido->find("comando");
    auto argumentos = leido->find("argumentos");
    if (comando == leido->end() || !comando->is_string() || argumentos == leido->end())
        return std::unexpected(std::string("mensaje del puente no válido"));
    return Mensaje{comando->get<std::string>(), std::move(*argumentos), std::move(repetida)};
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

void recibir(Aplicacion& app, std::shared_ptr<VistaWeb> vista, std::string texto,
             Respuesta respuesta) {
    // Refused before it is read: a text of any size reaches here only from a transport that
    // could not tell its size sooner.
    if (texto.size() > maximo_mensaje) return respuesta.rechazar(Json(texto_mensaje_grande));
    // The document that sent it, as the view holds it now, before any later one can commit.
    DocumentoEmisor documento = vista->documento().emisor();
    respuesta = solo_para(app, vista, documento.numero, std::move(respuesta));
    auto lector = app.estado<LectorDelPuente>();
    if (!lector) {
        app.estados().gestionar(std::make_shared<LectorDelPuente>(&leer));
        lector = app.estado<LectorDelPuente>();
    }
    if (!lector->poner(app, std::move(vista), std::move(documento), std::move(texto), respuesta))
        respuesta.rechazar(Json(texto_puente_saturado));
}

} // namespace quenlora::puente

#include "plataforma/linux/puente.hpp"

#include "nucleo/puente.hpp"
#include "plataforma/linux/aplicacion_gtk.hpp"
#include "plataforma/linux/mensajes_del_puente.hpp"

namespace quenlora::escritorio {
namespace {

// The page's pending promise: WebKit's reply object alone. No value of the engine's own is kept
// for the answer: WebKit makes the values of script messages in a JavaScript context of its
// own, lets it go some seconds after its last use and makes another, and reads an answer's value
// in the one it holds when the answer goes; a context kept past that would be read by the next
// one's machine and, once let go by us, torn down in the middle of the main loop's other work.
// Released on the main thread, where WebKit expects it.
struct Pendiente {
    WebKitScriptMessageReply* respuesta;

    explicit Pendiente(WebKitScriptMessageReply* r)
        : respuesta(webkit_script_message_reply_ref(r)) {}
    ~Pendiente() { webkit_script_message_reply_unref(respuesta); }
    Pendiente(const Pendiente&) = delete;
    Pendiente& operator=(const Pendiente&) = delete;

    // As the text of the promise's rejection, marked as the program's: the one answer WebKit
    // takes as text, without a JavaScript value.
    void contestar(const std::string& texto) {
        const std::string marcado = std::string(puente::marca_de_respuesta) + texto;
        webkit_script_message_reply_return_error_message(respuesta, marcado.c_str());
    }
};

// The answer goes back as one text, the envelope of the result, so that the page receives the
// very JSON value of a success or of a failure.
Respuesta respuesta_para(AplicacionGtk& app, WebKitScriptMessageReply* respuesta) {
    auto pendiente = std::make_shared<Pendiente>(respuesta);
    return Respuesta([&app, pendiente](Resultado resultado) mutable {
        std::string texto = quenlora::puente::sobre(resultado);
        if (app.es_hilo_principal()) return pendiente->contestar(texto);
        app.en_hilo_principal([pendiente = std::move(pendiente), texto = std::move(texto)] {
            pendiente->contestar(texto);
        });
    });
}

} // namespace

std::optional<std::string> texto_del_mensaje(JSCValue* mensaje, std::size_t maximo_bytes) {
    if (!jsc_value_is_string(mensaje)) return std::nullopt;
    GBytes* bytes = jsc_value_to_string_as_bytes(mensaje);
    gsize largo = 0;
    const auto* datos = static_cast<const char*>(g_bytes_get_data(bytes, &largo));
    std::optional<std::string> texto;
    if (largo <= maximo_bytes) texto = datos != nullptr ? std::string(datos, largo) : "";
    g_bytes_unref(bytes);
    return texto;
}

void recibir_mensaje(AplicacionGtk& app, VistaWebGtk& vista, JSCValue* mensaje,
                     WebKitScriptMessageReply* respuesta) {
    Respuesta contestar = respuesta_para(app, respuesta);
    // The program's script sent only what fits; anything else is not its message.
    auto texto = texto_del_mensaje(mensaje, quenlora::puente::maximo_mensaje);
    if (!texto)
        return contestar.rechazar(Json(std::string(quenlora::puente::texto_mensaje_grande)));
    quenlora::puente::recibir(app, vista.shared_from_this(), std::move(*texto),
                              std::move(contestar));
}

} // namespace quenlora::escritorio

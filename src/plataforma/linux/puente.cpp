#include "plataforma/linux/puente.hpp"

#include "nucleo/puente.hpp"
#include "plataforma/linux/aplicacion_gtk.hpp"

namespace quenlora::escritorio {
namespace {

// The page's pending promise. Released on the main thread, where WebKit expects it.
struct Pendiente {
    WebKitScriptMessageReply* respuesta;
    JSCContext* contexto;

    Pendiente(WebKitScriptMessageReply* r, JSCContext* c)
        : respuesta(webkit_script_message_reply_ref(r)),
          contexto(static_cast<JSCContext*>(g_object_ref(c))) {}
    ~Pendiente() {
        webkit_script_message_reply_unref(respuesta);
        g_object_unref(contexto);
    }
    Pendiente(const Pendiente&) = delete;
    Pendiente& operator=(const Pendiente&) = delete;

    void contestar(const std::string& texto) {
        JSCValue* valor = jsc_value_new_string(contexto, texto.c_str());
        webkit_script_message_reply_return_value(respuesta, valor);
        g_object_unref(valor);
    }
};

// The answer goes back as one text, the envelope of the result, so that the page receives the
// very JSON value of a success or of a failure.
Respuesta respuesta_para(AplicacionGtk& app, JSCValue* mensaje,
                         WebKitScriptMessageReply* respuesta) {
    auto pendiente = std::make_shared<Pendiente>(respuesta, jsc_value_get_context(mensaje));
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
    Respuesta contestar = respuesta_para(app, mensaje, respuesta);
    // The program's script sent only what fits; anything else is not its message.
    auto texto = texto_del_mensaje(mensaje, quenlora::puente::maximo_mensaje);
    if (!texto)
        return contestar.rechazar(Json(std::string(quenlora::puente::texto_mensaje_grande)));
    quenlora::puente::recibir(app, vista.shared_from_this(), std::move(*texto),
                              std::move(contestar));
}

} // namespace quenlora::escritorio

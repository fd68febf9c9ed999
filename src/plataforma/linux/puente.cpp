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

void recibir_mensaje(AplicacionGtk& app, VistaWebGtk& vista, JSCValue* mensaje,
                     WebKitScriptMessageReply* respuesta) {
    Respuesta contestar = respuesta_para(app, mensaje, respuesta);
    if (!jsc_value_is_string(mensaje))
        return contestar.rechazar(Json("mensaje del puente no válido"));
    char* crudo = jsc_value_to_string(mensaje);
    std::string texto = crudo != nullptr ? crudo : "";
    g_free(crudo);
    quenlora::puente::recibir(app, vista.shared_from_this(), texto, std::move(contestar));
}

} // namespace quenlora::escritorio

#include "plataforma/linux/puente.hpp"

#include "contexto/concesiones.hpp"
#include "nucleo/argumentos.hpp"
#include "plataforma/linux/aplicacion_gtk.hpp"
#include "plataforma/linux/complementos.hpp"
#include "plataforma/linux/mensajes_del_puente.hpp"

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
        std::string texto = puente::sobre(resultado);
        if (app.es_hilo_principal()) return pendiente->contestar(texto);
        app.en_hilo_principal([pendiente = std::move(pendiente), texto = std::move(texto)] {
            pendiente->contestar(texto);
        });
    });
}

void atender(AplicacionGtk& app, VistaWebGtk& vista, std::string_view texto, Respuesta respuesta) {
    auto mensaje = puente::leer_mensaje(texto);
    if (!mensaje) return respuesta.rechazar(Json(mensaje.error()));
    // A sub-frame reaches the same handler; only the top document's bridge script knows the
    // secret.
    if (!puente::mismo_secreto(vista.secreto(), mensaje->secreto))
        return respuesta.rechazar(Json(puente::texto_fuera_del_documento_principal));

    auto ventana = vista.ventana_gtk();
    const std::string etiqueta_de_ventana = ventana ? ventana->etiqueta() : "";
    const auto origen = concesiones::origen_de(vista.direccion_confirmada());
    if (auto admitida = concesiones::admitir(mensaje->comando, etiqueta_de_ventana, origen);
        !admitida)
        return respuesta.rechazar(Json(admitida.error()));

    if (mensaje->comando.starts_with("plugin:"))
        return atender_complemento(app, vista, mensaje->comando, mensaje->argumentos,
                                   std::move(respuesta));

    Llamada llamada;
    llamada.comando = mensaje->comando;
    llamada.argumentos = std::move(mensaje->argumentos);
    llamada.aplicacion = &app;
    llamada.vista = vista.shared_from_this();
    llamada.respuesta = std::move(respuesta);
    if (!app.despachar(llamada))
        llamada.respuesta.rechazar(Json(argumentos::orden_desconocida(llamada.comando)));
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
    try {
        atender(app, vista, texto, std::move(contestar));
    } catch (const std::exception&) {
        // A library that throws (the JSON reader) stops here; the call's answer handle,
        // dropped unused, rejects the call.
    }
}

} // namespace quenlora::escritorio

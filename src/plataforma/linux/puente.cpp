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

Sobre juzgar_sobre(JSCValue* mensaje, const std::string& secreto, std::string_view campo,
                   std::size_t maximo) {
    JSCContext* contexto = jsc_value_get_context(mensaje);
    static constexpr std::string_view juez =
        "(function (m, s, c, u) {"
        "  if (m === null || typeof m !== 'object' || m.secreto !== s) return 1;"
        "  const t = m[c];"
        "  if (typeof t !== 'string') return 1;"
        "  return t.length > u ? 2 : 0; })";
    JSCValue* funcion =
        jsc_context_evaluate(contexto, juez.data(), static_cast<gssize>(juez.size()));
    const std::string nombre(campo);
    JSCValue* veredicto = jsc_value_function_call(
        funcion, JSC_TYPE_VALUE, mensaje, G_TYPE_STRING, secreto.c_str(), G_TYPE_STRING,
        nombre.c_str(), G_TYPE_DOUBLE, static_cast<double>(maximo), G_TYPE_NONE);
    const int n =
        veredicto != nullptr && jsc_value_is_number(veredicto) ? jsc_value_to_int32(veredicto) : 1;
    if (veredicto != nullptr) g_object_unref(veredicto);
    g_object_unref(funcion);
    if (jsc_context_get_exception(contexto) != nullptr) {
        jsc_context_clear_exception(contexto);
        return Sobre::ajeno;
    }
    return n == 0 ? Sobre::propio : n == 2 ? Sobre::grande : Sobre::ajeno;
}

std::optional<std::string> texto_del_sobre(JSCValue* mensaje, std::string_view campo,
                                           std::size_t maximo_bytes) {
    const std::string nombre(campo);
    JSCValue* valor = jsc_value_object_get_property(mensaje, nombre.c_str());
    GBytes* bytes = jsc_value_to_string_as_bytes(valor);
    g_object_unref(valor);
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
    // A UTF-16 unit is at most three bytes in UTF-8: the units are capped first, the bytes then.
    constexpr std::size_t maximo = quenlora::puente::maximo_mensaje;
    switch (juzgar_sobre(mensaje, vista.documento().secreto(), "texto", maximo)) {
    case Sobre::ajeno:
        return contestar.rechazar(
            Json(std::string(quenlora::puente::texto_fuera_del_documento_principal)));
    case Sobre::grande:
        return contestar.rechazar(Json(std::string(quenlora::puente::texto_mensaje_grande)));
    case Sobre::propio:
        break;
    }
    auto texto = texto_del_sobre(mensaje, "texto", maximo);
    if (!texto)
        return contestar.rechazar(Json(std::string(quenlora::puente::texto_mensaje_grande)));
    quenlora::puente::recibir(app, vista.shared_from_this(), *texto, std::move(contestar));
}

} // namespace quenlora::escritorio

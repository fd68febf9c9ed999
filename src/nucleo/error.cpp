/*
 * Turns an ErrorApp into the texts the pages see: the kind's wire name, a Spanish message with the
 * error's data filled in, the cause's wire name, and the JSON object that combines them.
 */
#include "nucleo/error.hpp"

namespace quenlora {

std::string_view nombre_tipo(TipoError tipo) {
    switch (tipo) {
    case TipoError::unauthorized:
        return "unauthorized";
    case TipoError::panel:
        return "panel";
    case TipoError::red:
        return "red";
    case TipoError::cancelado:
        return "cancelado";
    case TipoError::bloqueada:
        return "bloqueada";
    case TipoError::sin_verificacion:
        return "sin_verificacion";
    case TipoError::timeout:
        return "timeout";
    case TipoError::reloj:
        return "reloj";
    case TipoError::interno:
        // The interno case breaks out of the switch. It therefore shares the fallback below with
        // any value outside the listed kinds.
        break;
    }
    return "interno";
}

std::string describir_error_app(const ErrorApp& e) {
    switch (e.tipo) {
    case TipoError::unauthorized:
        return "hace falta volver a entrar";
    case TipoError::panel:
        // For example, status 503 with body "x" gives "el panel respondió 503: x".
        return "el panel respondió " + std::to_string(e.status) + ": " + e.texto;
    case TipoError::red:
        return "no se pudo llegar al panel: " + e.texto;
    case TipoError::cancelado:
        return "la persona canceló en el navegador";
    case TipoError::bloqueada:
        return "la app está bloqueada";
    case TipoError::sin_verificacion:
        return "este dispositivo no tiene verificación (huella, cara o PIN) disponible";
    case TipoError::timeout:
        return "se agotó la espera tras " + std::to_string(e.milisegundos) + " ms";
    case TipoError::reloj:
        return "la hora de este equipo no coincide con la del panel";
    case TipoError::interno:
        break;
    }
    return "error interno: " + e.texto;
}

std::string_view nombre_causa(Causa causa) {
    switch (causa) {
    case Causa::sin_almacen:
        return "sin_almacen";
    case Causa::almacen_cerrado:
        return "almacen_cerrado";
    case Causa::navegador:
        return "navegador";
    case Causa::ninguna:
        break;
    }
    // No cause gives an empty view. serializar_error_app never writes that view, because it adds
    // "cause" only for a cause other than ninguna.
    return {};
}

Json serializar_error_app(const ErrorApp& e) {
    Json j = Json::object();
    j["kind"] = nombre_tipo(e.tipo);
    j["message"] = describir_error_app(e);
    if (e.causa != Causa::ninguna) j["cause"] = nombre_causa(e.causa);
    return j;
}

} // namespace quenlora

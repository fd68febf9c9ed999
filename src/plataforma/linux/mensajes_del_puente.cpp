#include "plataforma/linux/mensajes_del_puente.hpp"

#include "base/url.hpp"
#include "contexto/configuracion.hpp"
#include "nucleo/puente.hpp"
#include "plataforma/vista_web.hpp"

namespace quenlora::escritorio::puente {

// The bridge script as written in puente.js, embedded when the program is built.
extern const std::string_view plantilla_del_puente;

namespace {

using quenlora::puente::en_ascii;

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

std::string script_del_puente(std::string_view secreto) {
    return quenlora::puente::rellenar_plantilla(
        plantilla_del_puente, {{"@SECRETO@", secreto},
                               {"@ORIGEN_INTERNO@", configuracion::origen_interno},
                               {"@MANEJADOR@", nombre_del_manejador},
                               {"@ENTREGA@", funcion_de_entrega},
                               {"@GLOBAL@", global_de_la_pagina},
                               {"@INTERNO@", global_interno_del_puente}});
}

std::string script_de_entrega(std::string_view secreto, std::string_view evento,
                              const Json& carga) {
    return "window[" + en_ascii(Json(funcion_de_entrega)) + "]?.(" + en_ascii(Json(secreto)) + "," +
           en_ascii(Json(evento)) + "," + en_ascii(carga) + ");";
}

} // namespace quenlora::escritorio::puente

/*
 * Fills the two bridge scripts' embedded templates with the shared names, events and limits, so
 * the page's world and the program's world use the same strings. It also builds the one-line
 * script that hands an event and its payload to the page, and compares two addresses by their
 * origin.
 */
#include "plataforma/linux/mensajes_del_puente.hpp"

#include "base/url.hpp"
#include "contexto/configuracion.hpp"
#include "nucleo/puente.hpp"
#include "plataforma/vista_web.hpp"

namespace quenlora::escritorio::puente {

// The scripts as written in puente.js and puente_del_programa.js, embedded when the program is
// built.
extern const std::string_view plantilla_del_puente;
extern const std::string_view plantilla_del_programa;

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
    // Checking origen_a first keeps two host-less addresses, both nothing, from being taken as the
    // same origin.
    return origen_a && origen_a == clave_de_origen(b);
}

std::string script_del_puente() {
    return quenlora::puente::rellenar_plantilla(
        plantilla_del_puente, {{"@ORIGEN_INTERNO@", configuracion::origen_interno},
                               {"@EVENTO_LLAMADA@", evento_de_llamada},
                               {"@EVENTO_RESPUESTA@", evento_de_respuesta},
                               {"@EVENTO_ENTREGA@", evento_de_entrega},
                               {"@GLOBAL@", global_de_la_pagina},
                               {"@INTERNO@", global_interno_del_puente}});
}

std::string script_del_programa() {
    // The template takes only text, so the limits are put in as decimal strings, for example 64 as
    // "64".
    const std::string maximo = std::to_string(quenlora::puente::maximo_mensaje);
    const std::string en_curso = std::to_string(maximo_en_curso);
    const std::string en_espera = std::to_string(maximo_en_espera);
    return quenlora::puente::rellenar_plantilla(
        plantilla_del_programa, {{"@MANEJADOR@", nombre_del_manejador},
                                 {"@EVENTO_LLAMADA@", evento_de_llamada},
                                 {"@EVENTO_RESPUESTA@", evento_de_respuesta},
                                 {"@EVENTO_ENTREGA@", evento_de_entrega},
                                 {"@ENTREGA@", funcion_de_entrega},
                                 {"@MAXIMO@", maximo},
                                 {"@EN_CURSO@", en_curso},
                                 {"@EN_ESPERA@", en_espera},
                                 {"@TEXTO_GRANDE@", quenlora::puente::texto_mensaje_grande},
                                 {"@TEXTO_SATURADO@", quenlora::puente::texto_puente_saturado},
                                 {"@MARCA_RESPUESTA@", marca_de_respuesta}});
}

std::string script_de_entrega(std::string_view evento, const Json& carga) {
    // The function name and the event go in as quoted JSON strings. The payload's JSON text is
    // wrapped once more as a JSON string, so the page receives a string and parses it rather than
    // running an object literal. The ?.( call does nothing when the delivery function is not
    // defined in that world.
    return "window[" + en_ascii(Json(funcion_de_entrega)) + "]?.(" + en_ascii(Json(evento)) + "," +
           en_ascii(Json(en_ascii(carga))) + ");";
}

} // namespace quenlora::escritorio::puente

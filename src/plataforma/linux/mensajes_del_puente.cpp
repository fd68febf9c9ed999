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

std::string reemplazar(std::string texto, std::string_view marca, std::string_view valor) {
    for (auto pos = texto.find(marca); pos != std::string::npos;
         pos = texto.find(marca, pos + valor.size()))
        texto.replace(pos, marca.size(), valor);
    return texto;
}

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
    std::string script(plantilla_del_puente);
    // Each value goes in as a JSON string literal, so no value can change the script.
    script = reemplazar(std::move(script), "\"@SECRETO@\"", en_ascii(Json(secreto)));
    script = reemplazar(std::move(script), "\"@ORIGEN_INTERNO@\"",
                        en_ascii(Json(configuracion::origen_interno)));
    script = reemplazar(std::move(script), "\"@MANEJADOR@\"", en_ascii(Json(nombre_del_manejador)));
    script = reemplazar(std::move(script), "\"@ENTREGA@\"", en_ascii(Json(funcion_de_entrega)));
    script = reemplazar(std::move(script), "\"@GLOBAL@\"", en_ascii(Json(global_de_la_pagina)));
    script =
        reemplazar(std::move(script), "\"@INTERNO@\"", en_ascii(Json(global_interno_del_puente)));
    return script;
}

std::string script_de_entrega(std::string_view secreto, std::string_view evento,
                              const Json& carga) {
    return "window[" + en_ascii(Json(funcion_de_entrega)) + "]?.(" + en_ascii(Json(secreto)) + "," +
           en_ascii(Json(evento)) + "," + en_ascii(carga) + ");";
}

} // namespace quenlora::escritorio::puente

#include "espacio/scripts_de_producto.hpp"

#include "base/json.hpp"
#include "contexto/configuracion.hpp"
#include "nucleo/puente.hpp"
#include "plataforma/vista_web.hpp"

namespace quenlora {

namespace scripts {
extern const std::string_view plantilla_puente_caja;
extern const std::string_view plantilla_armazon;
} // namespace scripts

namespace {

// Puts `valor` as a script string literal where the template holds `"marca"`.
std::string rellenar(std::string texto, std::string_view marca, std::string_view valor) {
    const std::string buscada = "\"" + std::string(marca) + "\"";
    const std::string literal = puente::en_ascii(Json(std::string(valor)));
    for (auto pos = texto.find(buscada); pos != std::string::npos;
         pos = texto.find(buscada, pos + literal.size()))
        texto.replace(pos, buscada.size(), literal);
    return texto;
}

} // namespace

std::string version_reducida(std::string_view version) {
    std::string kept;
    for (char c : version) {
        if (kept.size() == 24) break;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '.' || c == '-')
            kept.push_back(c);
    }
    return kept;
}

std::string script_puente_caja(std::string_view origen) {
    std::string texto(scripts::plantilla_puente_caja);
    texto = rellenar(std::move(texto), "@ORIGEN_CAJA@", origen);
    texto = rellenar(std::move(texto), "@RUTA_CAJA@", ruta_de_caja);
    texto = rellenar(std::move(texto), "@PREFIJO_CAJA@", std::string(ruta_de_caja) + "/");
    texto = rellenar(std::move(texto), "@GLOBAL@", global_de_la_pagina);
    return rellenar(std::move(texto), "@INTERNO@", global_interno_del_puente);
}

std::string script_puente_caja() {
    return script_puente_caja("https://" + std::string(configuracion::host_facturacion));
}

std::string crear_script_armazon(std::string_view version) {
    return rellenar(std::string(scripts::plantilla_armazon), "@VERSION@",
                    version_reducida(version));
}

} // namespace quenlora

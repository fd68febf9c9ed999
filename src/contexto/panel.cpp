/*
 * Chooses the web panel's base URL. It takes the QUENLORA_PANEL_URL value when that is valid UTF-8
 * and a plain https base, and the built-in address otherwise; both have their trailing slashes
 * stripped. The three url_del_panel overloads all end in the Entorno one, which reads the variable
 * afresh at each call.
 */
#include "contexto/panel.hpp"

#include "base/url.hpp"
#include "base/utf8.hpp"
#include "contexto/valores_de_compilacion.hpp"

namespace quenlora {

std::string_view direccion_integrada_del_panel() {
    return configuracion::compilacion::url_del_panel;
}

namespace {

std::string_view sin_barras_finales(std::string_view texto) {
    while (texto.ends_with('/'))
        texto.remove_suffix(1);
    return texto;
}

// Whether the endpoints' paths can be appended to `base` and still reach its host: an https
// address with a host and nothing after its path.
bool es_base_https(std::string_view base) {
    auto u = url::analizar(base);
    return u && u->esquema() == "https" && !u->nombre_host().empty() && u->usuario().empty() &&
           u->contrasena().empty() && !u->consulta_cruda() && !u->fragmento_crudo();
}

} // namespace

std::string elegir_url_del_panel(std::optional<std::string_view> valor,
                                 std::string_view direccion_integrada) {
    constexpr std::string_view prefijo = "https://";
    if (valor && valor->size() > prefijo.size() && valor->starts_with(prefijo)) {
        const auto elegido = sin_barras_finales(*valor);
        if (es_base_https(elegido)) return std::string(elegido);
    }
    // The built-in address is stripped as well, but it is not checked.
    return std::string(sin_barras_finales(direccion_integrada));
}

std::string url_del_panel(const Entorno& entorno) {
    auto valor = entorno("QUENLORA_PANEL_URL");
    if (valor && !utf8::es_valido(*valor)) valor.reset();
    return elegir_url_del_panel(valor ? std::optional<std::string_view>(*valor) : std::nullopt,
                                direccion_integrada_del_panel());
}

std::string url_del_panel() {
    return url_del_panel(entorno_del_proceso());
}

std::string url_del_panel(const Sistema& sistema) {
    return url_del_panel(
        [&sistema](std::string_view nombre) { return sistema.variable_de_entorno(nombre); });
}

} // namespace quenlora

#include "contexto/panel.hpp"

#include "base/utf8.hpp"
#include "contexto/valores_de_compilacion.hpp"

namespace quenlora {

std::string_view direccion_integrada_del_panel() {
    return configuracion::compilacion::url_del_panel;
}

std::string elegir_url_del_panel(std::optional<std::string_view> valor,
                                 std::string_view direccion_integrada) {
    constexpr std::string_view prefijo = "https://";
    std::string_view elegido = direccion_integrada;
    if (valor && valor->size() > prefijo.size() && valor->starts_with(prefijo)) elegido = *valor;
    while (elegido.ends_with('/'))
        elegido.remove_suffix(1);
    return std::string(elegido);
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

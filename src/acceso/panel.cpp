#include "acceso/panel.hpp"

#include <string_view>

#ifndef QUENLORA_URL_PANEL
#define QUENLORA_URL_PANEL "https://panel.quenlora.example"
#endif

namespace quenlora {

std::string url_del_panel(const Sistema& sistema) {
    constexpr std::string_view prefijo = "https://";
    std::string url = QUENLORA_URL_PANEL;
    if (auto v = sistema.variable_de_entorno("QUENLORA_PANEL_URL");
        v && v->size() > prefijo.size() && v->starts_with(prefijo))
        url = *v;
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

} // namespace quenlora

#include "contexto/configuracion.hpp"

#include <string>

namespace quenlora::configuracion {

Json ajustes_de_plugins() {
    Json mapa = Json::object();
    // The "mobile" entries only matter where app links are delivered to an application; they
    // name the two sign-in redirect forms and the open-product link.
    mapa["deep-link"] = {
        {"desktop", {{"schemes", Json::array({std::string(esquema_de_enlaces)})}}},
        {"mobile", Json::array({
                       {{"appLink", true},
                        {"host", std::string(host_del_panel)},
                        {"pathPrefix", Json::array({"/app/quenlora"})},
                        {"scheme", Json::array({"https"})}},
                       {{"appLink", false},
                        {"host", "abrir"},
                        {"scheme", Json::array({std::string(esquema_de_enlaces)})}},
                       {{"appLink", false}, {"scheme", Json::array({std::string(identificador)})}},
                   })},
    };
    Json direcciones = Json::array();
    for (std::string_view d : direcciones_de_actualizacion)
        direcciones.push_back(std::string(d));
    mapa["updater"] = {
        {"endpoints", std::move(direcciones)},
        {"pubkey", std::string(clave_publica_de_actualizacion)},
    };
    return mapa;
}

Carpetas carpetas_de_la_app(const Entorno& entorno) {
    return carpetas_xdg(entorno, identificador);
}

} // namespace quenlora::configuracion

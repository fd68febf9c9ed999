#include "espacio/correo_estado.hpp"

#include "contexto/configuracion.hpp"

namespace quenlora {

Json serializar_estado_correo(const EstadoCorreo& estado) {
    Json j = Json::object();
    j["correo"] = estado.correo ? Json(*estado.correo) : Json(nullptr);
    j["total"] = estado.total ? Json(*estado.total) : Json(nullptr);
    return j;
}

void despertar_monitor_correo(Aplicacion& app) {
    if (auto monitor = app.estado<Monitor>()) monitor->aviso.despertar();
}

void guardar_estado_correo(Aplicacion& app, Monitor& monitor, const EstadoCorreo& estado) {
    monitor.estado.con([&](EstadoCorreo& guardado) {
        if (guardado == estado) return;
        guardado = estado;
        (void)app.emitir_a(configuracion::etiqueta_principal, "correo-no-leidos",
                           serializar_estado_correo(estado));
    });
}

Json correo_no_leidos(Aplicacion& app) {
    auto monitor = app.estado<Monitor>();
    if (!monitor) return serializar_estado_correo({});
    return serializar_estado_correo(monitor->estado.copia());
}

} // namespace quenlora

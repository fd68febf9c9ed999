#include "espacio/vista_interrumpida.hpp"

#include <optional>

#include "contexto/configuracion.hpp"
#include "espacio/entrada.hpp"
#include "espacio/productos.hpp"
#include "espacio/productos_estado.hpp"

namespace quenlora {
namespace {

std::string_view motivo_de(FalloDeVista fallo) {
    switch (fallo) {
    case FalloDeVista::proceso_terminado:
        return "proceso";
    case FalloDeVista::certificado_no_valido:
        return "certificado";
    case FalloDeVista::sin_conexion:
        break;
    }
    return "conexion";
}

void interrumpir(Aplicacion& app, const std::string& clave, std::string_view motivo,
                 bool por_proceso, const std::optional<ErrorApp>& por_que = std::nullopt) {
    auto productos = app.estado<Productos>();
    auto vista = app.vista(etiqueta_de_producto(clave));
    if (!productos || !vista) return;
    // Until its next load starts, the view is not shown as ready: a load that finishes after
    // the failure, or the fallback timer, would otherwise show a blank page over the cover.
    productos->marcar_fallido(clave, !por_proceso);
    (void)vista->ocultar();
    const bool recarga =
        por_proceso && productos->anotar_caida(clave, app.tiempo_de_ejecucion().reloj().ahora());
    Json carga{{"clave", clave}, {"motivo", motivo}, {"recarga", recarga}};
    if (por_que) {
        carga["tipo"] = nombre_tipo(por_que->tipo);
        // A locked keyring waits for the person's click, which alone may ask to unlock it.
        if (por_que->causa != Causa::ninguna) carga["causa"] = nombre_causa(por_que->causa);
    }
    (void)app.emitir_a(configuracion::etiqueta_principal, evento_producto_interrumpido, carga);
    if (recarga) (void)vista->recargar();
}

} // namespace

void al_interrumpirse_producto(Aplicacion& app, const std::string& clave, FalloDeVista fallo) {
    interrumpir(app, clave, motivo_de(fallo), fallo == FalloDeVista::proceso_terminado);
}

void al_fallar_la_entrada(Aplicacion& app, const std::string& clave, const ErrorApp& por_que) {
    interrumpir(app, clave, ticket_rechazado(por_que) ? "rechazo" : "entrada", false, por_que);
}

} // namespace quenlora

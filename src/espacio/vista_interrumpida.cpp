#include "espacio/vista_interrumpida.hpp"

#include "contexto/configuracion.hpp"
#include "espacio/productos.hpp"
#include "espacio/productos_estado.hpp"

namespace quenlora {

void al_interrumpirse_producto(Aplicacion& app, const std::string& clave, FalloDeVista fallo) {
    auto productos = app.estado<Productos>();
    auto vista = app.vista(etiqueta_de_producto(clave));
    if (!productos || !vista) return;
    // Until its next load starts, the view is not shown as ready: a load that finishes after
    // the failure, or the fallback timer, would otherwise show a blank page over the cover.
    productos->marcar_fallido(clave);
    (void)vista->ocultar();
    const bool proceso = fallo == FalloDeVista::proceso_terminado;
    const bool recarga =
        proceso && productos->anotar_caida(clave, app.tiempo_de_ejecucion().reloj().ahora(),
                                           ventana_de_caidas, recargas_tras_caida);
    (void)app.emitir_a(configuracion::etiqueta_principal, evento_producto_interrumpido,
                       Json{{"clave", clave},
                            {"motivo", proceso ? "proceso" : "certificado"},
                            {"recarga", recarga}});
    if (recarga) (void)vista->recargar();
}

} // namespace quenlora

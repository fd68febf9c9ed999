/*
 * Finds the window under the configured main label and brings it forward, discarding each step's
 * result.
 */
#include "nucleo/vista.hpp"

#include "contexto/configuracion.hpp"

namespace quenlora {

void mostrar_ventana_principal(Aplicacion& app) {
    auto ventana = app.ventana(configuracion::etiqueta_principal);
    if (!ventana) return;
    (void)ventana->desminimizar();
    (void)ventana->mostrar();
    (void)ventana->enfocar();
}

} // namespace quenlora

/*
 * Builds the core's command rows. All of them run synchronously on the main thread inside the
 * dispatcher call: saving and reading settings, appending to the log, and reading or setting the
 * window backdrop. Each body reaches the application through the call's `aplicacion` pointer.
 */
#include "nucleo/comandos_nucleo.hpp"

#include "nucleo/ajustes.hpp"
#include "nucleo/fondo.hpp"
#include "nucleo/guardado_fallido.hpp"
#include "nucleo/registro.hpp"

namespace quenlora {

std::vector<Fila> filas_del_nucleo() {
    using namespace argumentos;
    using M = Modo;
    using E = FormaDeError;
    std::vector<Fila> filas;
    filas.push_back(fila(
        "ajustes_guardar", M::sincrono, E::error_app,
        [](Llamada& ll, const Ajustes& a) {
            auto r = ajustes_guardar(ll.aplicacion->carpetas(), a);
            // A failed save also notifies the application, under the name "ajustes". The error
            // still goes back to the page as an ErrorApp.
            if (!r) avisar_guardado_fallido(*ll.aplicacion, "ajustes");
            return r;
        },
        Registro<Ajustes>{"ajustes", "Ajustes", ajustes_desde_json}));
    filas.push_back(fila("ajustes_leer", M::sincrono, E::ninguna,
                         [](Llamada& ll) { return ajustes_leer(ll.aplicacion->carpetas()); }));
    filas.push_back(fila(
        "anotar_registro", M::sincrono, E::error_app,
        [](Llamada& ll, const std::string& origen, const std::string& texto) {
            return registro::anotar_registro(ll.aplicacion->carpetas(), ll.aplicacion->reloj(),
                                             origen, texto);
        },
        Texto{"origen"}, Texto{"texto"}));
    filas.push_back(fila("window_backdrop_kind", M::sincrono, E::ninguna, [](Llamada& ll) {
        return Json(window_backdrop_kind(ll.aplicacion->sistema()));
    }));
    filas.push_back(fila(
        "window_set_backdrop", M::sincrono, E::texto,
        [](Llamada&, const std::shared_ptr<Ventana>& ventana, bool enabled, bool dark) {
            // The window is the calling web view's, read by VentanaDeLaVista before the body runs.
            // `enabled` and `dark` are the call's two boolean arguments, read in that order.
            return window_set_backdrop(*ventana, enabled, dark);
        },
        VentanaDeLaVista{}, Bandera{"enabled"}, Bandera{"dark"}));
    return filas;
}

} // namespace quenlora

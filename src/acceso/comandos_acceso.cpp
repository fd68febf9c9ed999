/*
 * Builds the table of command rows for sign-in, the lock on open and pending links. Each row pairs
 * a command name with a mode, an error form, a handler, and the argument readers that fill the
 * handler's parameters after the Llamada, in order. Most handlers just forward to the access
 * functions with the call's application and a managed state. The two prompting commands are
 * wrapped so only one runs at a time. The browser sign-in is marked as a long wait. Two sign-in
 * commands pass their result through a helper that writes desktop causes to the terminal and the
 * log.
 */
#include "acceso/comandos_acceso.hpp"

#include <iostream>

#include "acceso/biometria.hpp"
#include "acceso/bloqueo.hpp"
#include "acceso/enlaces.hpp"
#include "acceso/llavero.hpp"
#include "acceso/login.hpp"
#include "acceso/reentrada.hpp"
#include "acceso/sesion.hpp"
#include "acceso/sesion_estado.hpp"
#include "acceso/tokens.hpp"
#include "nucleo/registro.hpp"

namespace quenlora {
namespace {

// A failure of the desktop (a secret store that fails, a browser that cannot be opened) keeps
// everybody from signing in, and the screen has room for the cause only: the desktop's own
// description goes to the terminal and to the log, where whoever sets the desktop up looks.
std::expected<Json, ErrorApp> anotando_fallo_del_escritorio(Aplicacion& app, std::string_view orden,
                                                            std::expected<Json, ErrorApp> r) {
    // Successes, and errors whose Causa is ninguna, pass back untouched. Only an error with a
    // desktop cause gets written out.
    if (r || r.error().causa == Causa::ninguna) return r;
    // For example, a secret store that fails while reading the session gives a line starting
    // "sesion_actual: ", followed by the error's description.
    const std::string linea = std::string(orden) + ": " + describir_error_app(r.error());
    std::clog << "quenlora: " << linea << '\n';
    // A line that cannot be written is lost, as the page's are.
    (void)registro::anotar_registro(app.carpetas(), app.reloj(), "sesion", linea);
    // The error goes back unchanged, so the page still receives the cause that fits on its screen.
    return r;
}

} // namespace

std::vector<Fila> filas_de_acceso() {
    using namespace argumentos;
    using M = Modo;
    using E = FormaDeError;
    using Salida = std::expected<Json, ErrorApp>;
    // One reader is shared by every row that needs the session; they all name the same managed
    // state, "sesion".
    const Gestionado<Sesion> sesion{"sesion"};
    std::vector<Fila> filas;
    filas.push_back(fila(
        "aviso_de_sesion", M::sincrono, E::ninguna,
        [](Llamada&, const std::shared_ptr<AvisoDeSesion>& avisos) {
            return aviso_de_sesion(*avisos);
        },
        Gestionado<AvisoDeSesion>{"avisos"}));
    // Takes no argument besides the call, and reports without prompting.
    filas.push_back(fila("bloqueo_estado", M::asincrono, E::ninguna,
                         [](Llamada& ll) { return bloqueo_estado(*ll.aplicacion); }));
    filas.push_back(fila(
        "cancelar_login", M::sincrono, E::ninguna,
        [](Llamada&, const std::shared_ptr<Sesion>& s) {
            cancelar_login(*s);
            // Cancelling has nothing to report, so the answer is null.
            return Json(nullptr);
        },
        sesion));
    filas.push_back(fila(
        "cerrar_sesion", M::asincrono, E::error_app,
        [](Llamada& ll, const std::shared_ptr<Sesion>& s) {
            return cerrar_sesion(*ll.aplicacion, *s);
        },
        sesion));
    // The two that prompt wait for the person, as long as they take, one prompt at a time.
    filas.push_back(de_una_en_una(
        fila(
            "desbloquear", M::asincrono, E::error_app,
            [](Llamada& ll, const std::string& mensaje, const std::shared_ptr<Ventana>& ventana,
               const std::shared_ptr<Sesion>& s) {
                // The view's window, when there is one, becomes the prompt's parent. A null
                // pointer means the prompt has no parent window.
                return desbloquear(*ll.aplicacion, ventana.get(), *s, mensaje);
            },
            Texto{"mensaje"}, VentanaDeLaVista{}, sesion),
        std::string(verificacion_ya_abierta)));
    filas.push_back(fila(
        "enlace_pendiente", M::sincrono, E::ninguna,
        [](Llamada&, const std::shared_ptr<Pendiente>& pendiente) {
            return enlace_pendiente(*pendiente);
        },
        Gestionado<Pendiente>{"pendiente"}));
    filas.push_back(de_una_en_una(
        fila(
            "fijar_bloqueo", M::asincrono, E::error_app,
            [](Llamada& ll, bool activar, const std::string& mensaje,
               const std::shared_ptr<Ventana>& ventana, const std::shared_ptr<Sesion>& s) {
                // The readers below supply activar, mensaje, the window and the session in this
                // same order.
                return fijar_bloqueo(*ll.aplicacion, ventana.get(), *s, activar, mensaje);
            },
            Bandera{"activar"}, Texto{"mensaje"}, VentanaDeLaVista{}, sesion),
        std::string(verificacion_ya_abierta)));
    filas.push_back(de_espera_larga(fila(
        "login_quenlora", M::asincrono, E::error_app,
        [](Llamada& ll, const TextosDeVuelta& textos, std::optional<bool> otra_cuenta,
           const std::shared_ptr<Sesion>& s) -> Salida {
            // A missing "otraCuenta" counts as false.
            auto persona =
                entrar_por_navegador(*ll.aplicacion, textos, *s, otra_cuenta.value_or(false));
            if (!persona)
                return anotando_fallo_del_escritorio(*ll.aplicacion, "login_quenlora",
                                                     std::unexpected(persona.error()));
            // Only failures pass through the logging helper; a signed-in person is serialized
            // directly.
            return serializar_persona(*persona);
        },
        Registro<TextosDeVuelta>{"textos", "TextosDeVuelta", textos_desde_json},
        BanderaOpcional{"otraCuenta"}, sesion)));
    filas.push_back(fila(
        "sesion_actual", M::asincrono, E::error_app,
        [](Llamada& ll, std::optional<bool> automatica, const std::shared_ptr<Sesion>& s) {
            // "automatica" set to true reads the session with Desbloqueo::sin_preguntar. Absent or
            // false uses preguntando.
            return anotando_fallo_del_escritorio(*ll.aplicacion, "sesion_actual",
                                                 sesion_actual(*ll.aplicacion, *s,
                                                               automatica.value_or(false)
                                                                   ? Desbloqueo::sin_preguntar
                                                                   : Desbloqueo::preguntando));
        },
        BanderaOpcional{"automatica"}, sesion));
    return filas;
}

} // namespace quenlora

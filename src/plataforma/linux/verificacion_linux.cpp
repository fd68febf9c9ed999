#include "plataforma/linux/verificacion_linux.hpp"

#include <polkit/polkit.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace quenlora::escritorio {
namespace {

struct SoltarObjeto {
    void operator()(gpointer objeto) const { g_object_unref(objeto); }
};
template <class T> using Propio = std::unique_ptr<T, SoltarObjeto>;

struct SoltarError {
    void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPropio = std::unique_ptr<GError, SoltarError>;

const std::string& id_de_accion() {
    static const std::string id(accion_de_verificacion);
    return id;
}

// The system bus answered that nobody owns, or can be started for, the authority's name.
bool sin_autoridad(const GError* e) {
    return e && e->domain == G_DBUS_ERROR &&
           (e->code == G_DBUS_ERROR_SERVICE_UNKNOWN || e->code == G_DBUS_ERROR_NAME_HAS_NO_OWNER);
}

// The check of the action for this very process.
Propio<PolkitAuthorizationResult>
comprobar(PolkitAuthority* autoridad, PolkitCheckAuthorizationFlags opciones, ErrorPropio& error) {
    Propio<PolkitSubject> yo(
        polkit_unix_process_new_for_owner(getpid(), 0, static_cast<gint>(getuid())));
    GError* e = nullptr;
    Propio<PolkitAuthorizationResult> r(polkit_authority_check_authorization_sync(
        autoridad, yo.get(), id_de_accion().c_str(), nullptr, opciones, nullptr, &e));
    error.reset(e);
    return r;
}

Propio<PolkitAuthority> autoridad_del_sistema() {
    GError* e = nullptr;
    Propio<PolkitAuthority> a(polkit_authority_get_sync(nullptr, &e));
    if (e) g_error_free(e);
    return a;
}

} // namespace

Disponibilidad VerificacionLinux::disponible() {
    auto autoridad = autoridad_del_sistema();
    if (!autoridad) return Disponibilidad::Desconocida;

    GError* e = nullptr;
    GList* acciones = polkit_authority_enumerate_actions_sync(autoridad.get(), nullptr, &e);
    ErrorPropio error(e);
    if (error)
        return sin_autoridad(error.get()) ? Disponibilidad::Ausente : Disponibilidad::Desconocida;
    bool conocida = false;
    for (GList* a = acciones; a; a = a->next)
        conocida = conocida || id_de_accion() == polkit_action_description_get_action_id(
                                                     POLKIT_ACTION_DESCRIPTION(a->data));
    g_list_free_full(acciones, g_object_unref);
    if (!conocida) return Disponibilidad::Ausente;

    auto resultado = comprobar(autoridad.get(), POLKIT_CHECK_AUTHORIZATION_FLAGS_NONE, error);
    if (!resultado)
        return sin_autoridad(error.get()) ? Disponibilidad::Ausente : Disponibilidad::Desconocida;
    return polkit_authorization_result_get_is_challenge(resultado.get())
               ? Disponibilidad::Disponible
               : Disponibilidad::Ausente;
}

ResultadoVerificacion VerificacionLinux::verificar(const Ventana*, std::string_view) {
    auto autoridad = autoridad_del_sistema();
    if (!autoridad) return ResultadoVerificacion::NoDisponible;
    ErrorPropio error;
    auto resultado =
        comprobar(autoridad.get(), POLKIT_CHECK_AUTHORIZATION_FLAGS_ALLOW_USER_INTERACTION, error);
    // An unknown action, a failed bus or authority.
    if (!resultado) return ResultadoVerificacion::NoDisponible;
    if (polkit_authorization_result_get_is_authorized(resultado.get()))
        return ResultadoVerificacion::Verificada;
    if (polkit_authorization_result_get_dismissed(resultado.get()))
        return ResultadoVerificacion::Rechazada;
    // Still asking for a challenge after an interactive check: no agent could show one.
    if (polkit_authorization_result_get_is_challenge(resultado.get()))
        return ResultadoVerificacion::NoDisponible;
    // The agent prompted and the person did not prove who they are.
    return ResultadoVerificacion::Rechazada;
}

} // namespace quenlora::escritorio

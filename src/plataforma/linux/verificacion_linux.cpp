#include "plataforma/linux/verificacion_linux.hpp"

#include <polkit/polkit.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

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

// What registering a probe agent for one scope told about the agents polkitd knows.
enum class Agente : std::uint8_t { Hay, NoHay, Fallo };

constexpr const char* ruta_de_la_sonda = "/com/quenlora/website/SondaDeAgente";

GVariant* llamar_a_la_autoridad(GDBusConnection* bus, const char* metodo, GVariant* argumentos,
                                ErrorPropio& error) {
    GError* e = nullptr;
    GVariant* r = g_dbus_connection_call_sync(
        bus, "org.freedesktop.PolicyKit1", "/org/freedesktop/PolicyKit1/Authority",
        "org.freedesktop.PolicyKit1.Authority", metodo, argumentos, nullptr, G_DBUS_CALL_FLAGS_NONE,
        -1, nullptr, &e);
    error.reset(e);
    return r;
}

// polkitd keeps one agent per scope and refuses a second one with this text (under the same
// error name as every other refusal), so the refusal itself says that an agent is there.
bool ya_hay_agente(const GError* e) {
    return e && std::string_view(e->message).find("already exists") != std::string_view::npos;
}

// polkitd has no call that tells whether an agent serves a subject; an interactive check does,
// but where there is an agent it opens a prompt. Registering for the same scope does not:
// polkitd refuses it while an agent holds the scope, and takes it when none does, in which
// case the probe withdraws at once. No object answers at the probe's path, so a check routed
// to it in that instant fails as it would have failed with no agent.
Agente sondear(GDBusConnection* bus, GVariant* ambito) {
    ErrorPropio error;
    GVariant* r =
        llamar_a_la_autoridad(bus, "RegisterAuthenticationAgent",
                              g_variant_new("(@(sa{sv})ss)", ambito, "C", ruta_de_la_sonda), error);
    if (!r) return ya_hay_agente(error.get()) ? Agente::Hay : Agente::Fallo;
    g_variant_unref(r);
    r = llamar_a_la_autoridad(bus, "UnregisterAuthenticationAgent",
                              g_variant_new("(@(sa{sv})s)", ambito, ruta_de_la_sonda), error);
    if (!r) return Agente::Fallo;
    g_variant_unref(r);
    return Agente::NoHay;
}

GVariant* ambito_de_proceso(PolkitUnixProcess* p) {
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(
        &b, "{sv}", "pid",
        g_variant_new_uint32(static_cast<guint32>(polkit_unix_process_get_pid(p))));
    g_variant_builder_add(&b, "{sv}", "start-time",
                          g_variant_new_uint64(polkit_unix_process_get_start_time(p)));
    g_variant_builder_add(&b, "{sv}", "uid", g_variant_new_int32(polkit_unix_process_get_uid(p)));
    return g_variant_new("(sa{sv})", "unix-process", &b);
}

GVariant* ambito_de_sesion(const char* id) {
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&b, "{sv}", "session-id", g_variant_new_string(id));
    return g_variant_new("(sa{sv})", "unix-session", &b);
}

// The user's graphical session as logind names it; empty when there is none or no logind.
std::string sesion_grafica(GDBusConnection* bus) {
    ErrorPropio error;
    auto llamar = [&](const char* ruta, const char* interfaz, const char* metodo,
                      GVariant* argumentos) {
        GError* e = nullptr;
        GVariant* r = g_dbus_connection_call_sync(bus, "org.freedesktop.login1", ruta, interfaz,
                                                  metodo, argumentos, nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &e);
        error.reset(e);
        return r;
    };
    GVariant* usuario = llamar("/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                               "GetUser", g_variant_new("(u)", static_cast<guint32>(getuid())));
    if (!usuario) return {};
    const gchar* ruta = nullptr;
    g_variant_get(usuario, "(&o)", &ruta);
    GVariant* valor = llamar(ruta, "org.freedesktop.DBus.Properties", "Get",
                             g_variant_new("(ss)", "org.freedesktop.login1.User", "Display"));
    g_variant_unref(usuario);
    if (!valor) return {};
    std::string id;
    GVariant* pantalla = nullptr;
    g_variant_get(valor, "(v)", &pantalla);
    if (g_variant_is_of_type(pantalla, G_VARIANT_TYPE("(so)"))) {
        const gchar* texto = nullptr;
        g_variant_get(pantalla, "(&s&o)", &texto, nullptr);
        id = texto;
    }
    g_variant_unref(pantalla);
    g_variant_unref(valor);
    return id;
}

// The login session polkitd counts this process in: the one it runs in or, for a process
// started outside any (as desktops start programs in units of their own), the user's graphical
// session. Empty when there is none.
std::string sesion_de_este_proceso(GDBusConnection* bus) {
    Propio<PolkitSubject> sesion(
        polkit_unix_session_new_for_process_sync(getpid(), nullptr, nullptr));
    if (sesion) return polkit_unix_session_get_session_id(POLKIT_UNIX_SESSION(sesion.get()));
    return sesion_grafica(bus);
}

// Whether polkitd has an agent that can prompt for this process: one registered for the
// process itself or for its login session (polkitd looks in both). The session goes first:
// while an agent holds it, no probe is registered for the process, where it would stand in for
// that agent before a prompt of ours that starts at the same time.
Disponibilidad hay_agente() {
    GError* e = nullptr;
    char* direccion = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &e);
    if (!direccion) {
        g_error_free(e);
        return Disponibilidad::Desconocida;
    }
    // A connection of its own: should the withdrawal fail, closing it makes polkitd forget
    // whatever the probe registered.
    Propio<GDBusConnection> bus(g_dbus_connection_new_for_address_sync(
        direccion,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &e));
    g_free(direccion);
    if (!bus) {
        g_error_free(e);
        return Disponibilidad::Desconocida;
    }
    struct Cerrar {
        GDBusConnection* c;
        ~Cerrar() { g_dbus_connection_close_sync(c, nullptr, nullptr); }
    } cerrar{bus.get()};

    std::vector<GVariant*> ambitos;
    if (const auto sesion = sesion_de_este_proceso(bus.get()); !sesion.empty())
        ambitos.push_back(ambito_de_sesion(sesion.c_str()));
    Propio<PolkitSubject> yo(
        polkit_unix_process_new_for_owner(getpid(), 0, static_cast<gint>(getuid())));
    ambitos.push_back(ambito_de_proceso(POLKIT_UNIX_PROCESS(yo.get())));

    auto respuesta = Disponibilidad::Ausente;
    for (GVariant* ambito : ambitos) {
        // Each probe takes its scope, so the ones after an answer are only released.
        if (respuesta != Disponibilidad::Ausente) {
            g_variant_unref(g_variant_ref_sink(ambito));
            continue;
        }
        // A probe refused for another reason than an agent holding the scope (polkitd busy
        // with another registration, a passing bus failure) is tried once more before the
        // check reports that nothing is known.
        g_variant_ref_sink(ambito);
        Agente agente = sondear(bus.get(), ambito);
        if (agente == Agente::Fallo) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            agente = sondear(bus.get(), ambito);
        }
        g_variant_unref(ambito);
        switch (agente) {
        case Agente::Hay:
            respuesta = Disponibilidad::Disponible;
            break;
        case Agente::Fallo:
            respuesta = Disponibilidad::Desconocida;
            break;
        case Agente::NoHay:
            break;
        }
    }
    return respuesta;
}

} // namespace

Disponibilidad VerificacionLinux::disponible() {
    // Two probes of this process at once would each take the other's registration for an agent.
    std::lock_guard sondeo(sondeo_);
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
    if (!polkit_authorization_result_get_is_challenge(resultado.get()))
        return Disponibilidad::Ausente;
    // A challenge is offered only through an authentication agent; with none, an interactive
    // check answers "challenge" again at once and nobody is asked.
    return hay_agente();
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

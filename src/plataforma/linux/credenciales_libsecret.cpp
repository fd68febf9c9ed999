#include "plataforma/linux/credenciales_libsecret.hpp"

#include <libsecret/secret.h>

namespace quenlora::escritorio {
namespace {

// The items of this program: matched by their schema name and the two attributes.
const SecretSchema* esquema() {
    static const SecretSchema s = [] {
        SecretSchema e{};
        e.name = "com.quenlora.website.Credencial";
        e.flags = SECRET_SCHEMA_NONE;
        e.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        e.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return e;
    }();
    return &s;
}

// Whether no Secret Service answered at all: no session bus, nobody owning the service's name
// (none installed, or none that the bus may start), or an owner that went away.
bool sin_servicio(const GError& error) {
    if (error.domain == G_IO_ERROR) return error.code != G_IO_ERROR_CANCELLED;
    if (error.domain != G_DBUS_ERROR) return false;
    switch (error.code) {
    case G_DBUS_ERROR_SERVICE_UNKNOWN:
    case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
    case G_DBUS_ERROR_NO_REPLY:
    case G_DBUS_ERROR_DISCONNECTED:
    case G_DBUS_ERROR_NO_SERVER:
    case G_DBUS_ERROR_TIMEOUT:
    case G_DBUS_ERROR_TIMED_OUT:
    case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
    case G_DBUS_ERROR_SPAWN_FORK_FAILED:
    case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
    case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
    case G_DBUS_ERROR_SPAWN_FAILED:
    case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
    case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
        return true;
    default:
        return false;
    }
}

// Takes the error's message and frees it. libsecret keeps one proxy of the service for the
// whole process, which calls the connection that owned the service's name when the proxy was
// made; it would hear of a new owner only on the private main loop of the blocking call that
// made it, which never runs again. So a keyring that died and started anew would never be
// reached through it: after any failure it is dropped, and the next call looks up whichever
// service owns the name then.
std::string describir(GError* error, std::string_view si_no_hay) {
    secret_service_disconnect();
    if (error == nullptr) return std::string(si_no_hay);
    std::string texto = error->message != nullptr ? error->message : std::string(si_no_hay);
    // libsecret's own words name a bus or a D-Bus name, which tell a person nothing: the cause
    // goes first.
    if (sin_servicio(*error)) texto = std::string(sin_almacen) + ": " + texto;
    g_error_free(error);
    return texto;
}

} // namespace

std::expected<std::optional<std::string>, std::string>
CredencialesLibsecret::leer(std::string_view servicio, std::string_view entrada) {
    const std::string s(servicio), e(entrada);
    GError* error = nullptr;
    gchar* valor = secret_password_lookup_sync(esquema(), nullptr, &error, "service", s.c_str(),
                                               "account", e.c_str(), nullptr);
    if (error != nullptr) {
        if (valor != nullptr) secret_password_free(valor);
        return std::unexpected(describir(error, ""));
    }
    if (valor == nullptr) return std::optional<std::string>();
    std::string texto(valor);
    // Clears the secret's memory before freeing it.
    secret_password_free(valor);
    return std::optional<std::string>(std::move(texto));
}

std::expected<void, std::string> CredencialesLibsecret::guardar(std::string_view servicio,
                                                                std::string_view entrada,
                                                                std::string_view valor) {
    // The store keeps NUL-terminated text; a value holding a NUL byte would be cut short.
    if (valor.find('\0') != std::string_view::npos)
        return std::unexpected(std::string("el valor contiene un byte nulo"));
    const std::string s(servicio), e(entrada), v(valor);
    const std::string etiqueta = s + " " + e;
    GError* error = nullptr;
    const gboolean hecho = secret_password_store_sync(
        esquema(), SECRET_COLLECTION_DEFAULT, etiqueta.c_str(), v.c_str(), nullptr, &error,
        "service", s.c_str(), "account", e.c_str(), nullptr);
    if (!hecho || error != nullptr)
        return std::unexpected(describir(error, "el servicio de secretos no guardó el valor"));
    return {};
}

std::expected<void, std::string> CredencialesLibsecret::borrar(std::string_view servicio,
                                                               std::string_view entrada) {
    const std::string s(servicio), e(entrada);
    GError* error = nullptr;
    // False without an error means there was nothing to delete.
    (void)secret_password_clear_sync(esquema(), nullptr, &error, "service", s.c_str(), "account",
                                     e.c_str(), nullptr);
    if (error != nullptr) return std::unexpected(describir(error, ""));
    return {};
}

} // namespace quenlora::escritorio

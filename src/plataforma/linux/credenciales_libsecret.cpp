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

// Takes the error's message and frees it; `error` may be null when libsecret failed without
// saying why (`si_no_dice`). libsecret keeps one proxy of the service for the whole process,
// which calls the connection that owned the service's name when the proxy was made; it would
// hear of a new owner only on the private main loop of the blocking call that made it, which
// never runs again. So a keyring that died and started anew would never be reached through it:
// after any failure it is dropped, and the next call looks up whichever service owns the name
// then.
std::string describir(GError* error, std::string_view si_no_dice) {
    secret_service_disconnect();
    // libsecret's own words name a bus, a D-Bus name or an object path, which tell a person
    // nothing: the cause goes first.
    const std::string_view causa =
        error != nullptr && sin_servicio(*error) ? sin_almacen : almacen_cerrado;
    std::string texto = std::string(causa) + ": ";
    texto += error != nullptr && error->message != nullptr ? error->message : si_no_dice;
    if (error != nullptr) g_error_free(error);
    return texto;
}

// Whether an item of the entry is locked, after asking the service to unlock the locked ones
// through its prompt when `desbloquear`. libsecret answers a lookup of a locked item whose
// prompt was dismissed, and a deletion of one, as if the entry did not exist: this tells them
// apart. The error is libsecret's.
std::expected<bool, GError*> queda_bloqueada(const std::string& servicio,
                                             const std::string& entrada, bool desbloquear) {
    GHashTable* atributos = secret_attributes_build(esquema(), "service", servicio.c_str(),
                                                    "account", entrada.c_str(), nullptr);
    const auto banderas = static_cast<SecretSearchFlags>(
        SECRET_SEARCH_ALL | (desbloquear ? SECRET_SEARCH_UNLOCK : SECRET_SEARCH_NONE));
    GError* error = nullptr;
    GList* items =
        secret_service_search_sync(nullptr, esquema(), atributos, banderas, nullptr, &error);
    g_hash_table_unref(atributos);
    if (error != nullptr) return std::unexpected(error);
    bool bloqueada = false;
    for (GList* i = items; i != nullptr; i = i->next)
        bloqueada = bloqueada || secret_item_get_locked(SECRET_ITEM(i->data)) != FALSE;
    g_list_free_full(items, g_object_unref);
    return bloqueada;
}

// The words after `almacen_cerrado` for an entry that stayed locked.
constexpr std::string_view sigue_bloqueada =
    "la entrada sigue bloqueada (se cerró el aviso para desbloquear el llavero, o no se pudo "
    "mostrar)";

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
    if (valor == nullptr) {
        // The lookup has already shown the prompt once: the item is only looked at now.
        auto bloqueada = queda_bloqueada(s, e, false);
        if (!bloqueada) return std::unexpected(describir(bloqueada.error(), ""));
        if (*bloqueada) return std::unexpected(describir(nullptr, sigue_bloqueada));
        return std::optional<std::string>();
    }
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
    // False without an error means that nothing was deleted: no such entry, or only a locked one,
    // which the service leaves in place without a word.
    const gboolean hecho = secret_password_clear_sync(esquema(), nullptr, &error, "service",
                                                      s.c_str(), "account", e.c_str(), nullptr);
    if (error != nullptr) return std::unexpected(describir(error, ""));
    if (hecho) return {};
    auto bloqueada = queda_bloqueada(s, e, true);
    if (!bloqueada) return std::unexpected(describir(bloqueada.error(), ""));
    if (*bloqueada) return std::unexpected(describir(nullptr, sigue_bloqueada));
    // Unlocked by the person just now, or there was nothing to delete.
    (void)secret_password_clear_sync(esquema(), nullptr, &error, "service", s.c_str(), "account",
                                     e.c_str(), nullptr);
    if (error != nullptr) return std::unexpected(describir(error, ""));
    return {};
}

} // namespace quenlora::escritorio

#include "plataforma/linux/credenciales_libsecret.hpp"

#include <libsecret/secret.h>

namespace quenlora::escritorio {
namespace {

SecretSchema esquema_con(SecretSchemaFlags banderas) {
    SecretSchema e{};
    e.name = "com.quenlora.website.Credencial";
    e.flags = banderas;
    e.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    e.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return e;
}

// The items of this program, written with their schema's name and the two attributes.
const SecretSchema* esquema() {
    static const SecretSchema s = esquema_con(SECRET_SCHEMA_NONE);
    return &s;
}

// The same items as searched for: by the two attributes alone. A keyring that the daemon
// loaded from its file and has not unlocked since (every keyring but the one unlocked at login)
// shows only a digest of the attributes each item was written with, and its items never match
// the schema's name, so a search that asked for it would take a locked copy for none.
const SecretSchema* esquema_de_busqueda() {
    static const SecretSchema s = esquema_con(SECRET_SCHEMA_DONT_MATCH_NAME);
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

// How many items of the entry there are, and how many of them locked, after asking the service
// to unlock the locked ones through its prompt when `desbloqueo` allows it. libsecret answers a
// lookup of a locked item whose prompt was dismissed, and a deletion of one, as if the entry did
// not exist: this tells them apart. The error is libsecret's.
struct Copias {
    int todas = 0;
    int bloqueadas = 0;
};

std::expected<Copias, GError*> copias(const std::string& servicio, const std::string& entrada,
                                      Desbloqueo desbloqueo) {
    GHashTable* atributos = secret_attributes_build(
        esquema_de_busqueda(), "service", servicio.c_str(), "account", entrada.c_str(), nullptr);
    const auto banderas = static_cast<SecretSearchFlags>(
        SECRET_SEARCH_ALL |
        (desbloqueo == Desbloqueo::preguntando ? SECRET_SEARCH_UNLOCK : SECRET_SEARCH_NONE));
    GError* error = nullptr;
    GList* items = secret_service_search_sync(nullptr, esquema_de_busqueda(), atributos, banderas,
                                              nullptr, &error);
    g_hash_table_unref(atributos);
    if (error != nullptr) return std::unexpected(error);
    Copias c;
    for (GList* i = items; i != nullptr; i = i->next) {
        ++c.todas;
        if (secret_item_get_locked(SECRET_ITEM(i->data)) != FALSE) ++c.bloqueadas;
    }
    g_list_free_full(items, g_object_unref);
    return c;
}

// The words after `almacen_cerrado` for an entry that stayed locked, by whether the person was
// asked to unlock it.
std::string_view sigue_bloqueada(Desbloqueo desbloqueo) {
    return desbloqueo == Desbloqueo::preguntando
               ? "la entrada sigue bloqueada (se cerró el aviso para desbloquear el llavero, o "
                 "no se pudo mostrar)"
               : "la entrada está en un llavero bloqueado";
}

// The words after `almacen_cerrado` for the keyring written to, when it stayed locked.
std::string_view llavero_cerrado(Desbloqueo desbloqueo) {
    return desbloqueo == Desbloqueo::preguntando
               ? "el llavero donde se guarda la sesión sigue bloqueado (se cerró el aviso para "
                 "desbloquearlo, o no se pudo mostrar)"
               : "el llavero donde se guarda la sesión está bloqueado";
}

// Deletes every unlocked copy of the entry; libsecret leaves the locked ones without a word.
std::expected<void, std::string> borrar_las_abiertas(const std::string& s, const std::string& e) {
    GError* error = nullptr;
    (void)secret_password_clear_sync(esquema_de_busqueda(), nullptr, &error, "service", s.c_str(),
                                     "account", e.c_str(), nullptr);
    if (error != nullptr) return std::unexpected(describir(error, ""));
    return {};
}

// Whether the D-Bus object `ruta` of the service, a collection or an item (`interfaz`), is
// locked now, asked of the service itself: libsecret's own objects learn of a change only on a
// main loop that may not run.
std::expected<bool, GError*> bloqueado(SecretService* servicio, const char* ruta,
                                       const char* interfaz) {
    GError* error = nullptr;
    GVariant* r = g_dbus_connection_call_sync(
        g_dbus_proxy_get_connection(G_DBUS_PROXY(servicio)),
        g_dbus_proxy_get_name(G_DBUS_PROXY(servicio)), ruta, "org.freedesktop.DBus.Properties",
        "Get", g_variant_new("(ss)", interfaz, "Locked"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (r == nullptr) return std::unexpected(error);
    GVariant* valor = nullptr;
    g_variant_get(r, "(v)", &valor);
    const bool cerrado = g_variant_is_of_type(valor, G_VARIANT_TYPE_BOOLEAN) &&
                         g_variant_get_boolean(valor) != FALSE;
    g_variant_unref(valor);
    g_variant_unref(r);
    return cerrado;
}

constexpr const char* interfaz_coleccion = "org.freedesktop.Secret.Collection";
constexpr const char* interfaz_item = "org.freedesktop.Secret.Item";

const char* ruta_de(gpointer objeto) {
    return g_dbus_proxy_get_object_path(G_DBUS_PROXY(objeto));
}

// Whether the object is locked now, after asking the service to unlock it through its prompt
// when `desbloqueo` allows it.
std::expected<bool, GError*> bloqueado_tras_preguntar(SecretService* servicio, gpointer objeto,
                                                      const char* interfaz, Desbloqueo desbloqueo) {
    auto cerrado = bloqueado(servicio, ruta_de(objeto), interfaz);
    if (!cerrado || !*cerrado || desbloqueo == Desbloqueo::sin_preguntar) return cerrado;
    GList lista{objeto, nullptr, nullptr};
    GError* error = nullptr;
    (void)secret_service_unlock_sync(servicio, &lista, nullptr, nullptr, &error);
    if (error != nullptr) return std::unexpected(error);
    return bloqueado(servicio, ruta_de(objeto), interfaz);
}

// The service and the collection behind the default alias, where entries are written and read
// (none when the store has no such collection yet: it makes one with the first entry written).
struct Predeterminada {
    SecretService* servicio = nullptr;
    SecretCollection* coleccion = nullptr;
    Predeterminada() = default;
    Predeterminada(const Predeterminada&) = delete;
    Predeterminada& operator=(const Predeterminada&) = delete;
    ~Predeterminada() {
        if (coleccion != nullptr) g_object_unref(coleccion);
        if (servicio != nullptr) g_object_unref(servicio);
    }
};

std::expected<void, GError*> abrir_predeterminada(Predeterminada& p) {
    GError* error = nullptr;
    p.servicio = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (p.servicio == nullptr) return std::unexpected(error);
    p.coleccion = secret_collection_for_alias_sync(p.servicio, SECRET_COLLECTION_DEFAULT,
                                                   SECRET_COLLECTION_NONE, nullptr, &error);
    if (error != nullptr) return std::unexpected(error);
    return {};
}

GHashTable* atributos_de(const std::string& servicio, const std::string& entrada) {
    return secret_attributes_build(esquema_de_busqueda(), "service", servicio.c_str(), "account",
                                   entrada.c_str(), nullptr);
}

// The newest item of the entry in the default collection, or none; the caller unrefs it.
std::expected<SecretItem*, GError*> item_predeterminado(Predeterminada& p, const std::string& s,
                                                        const std::string& e) {
    if (p.coleccion == nullptr) return nullptr;
    GHashTable* atributos = atributos_de(s, e);
    GError* error = nullptr;
    GList* items = secret_collection_search_sync(p.coleccion, esquema_de_busqueda(), atributos,
                                                 SECRET_SEARCH_ALL, nullptr, &error);
    g_hash_table_unref(atributos);
    if (error != nullptr) return std::unexpected(error);
    SecretItem* elegido = nullptr;
    for (GList* i = items; i != nullptr; i = i->next) {
        auto* item = SECRET_ITEM(i->data);
        if (elegido == nullptr ||
            secret_item_get_modified(item) > secret_item_get_modified(elegido))
            elegido = item;
    }
    if (elegido != nullptr) g_object_ref(elegido);
    g_list_free_full(items, g_object_unref);
    return elegido;
}

// Deletes the copies of the entry that lie outside the default collection and are open now;
// locked ones are left, since nothing reads them and reaching them would need a prompt. A copy
// that cannot be deleted is left too: the write it follows has been done all the same.
// With no default collection before the write there was none to read from either.
void borrar_copias_ajenas(Predeterminada& p, const std::string& s, const std::string& e) {
    if (p.coleccion == nullptr) return;
    const std::string dentro = std::string(ruta_de(p.coleccion)) + "/";
    GHashTable* atributos = atributos_de(s, e);
    GList* items = secret_service_search_sync(p.servicio, esquema_de_busqueda(), atributos,
                                              SECRET_SEARCH_ALL, nullptr, nullptr);
    g_hash_table_unref(atributos);
    for (GList* i = items; i != nullptr; i = i->next) {
        const char* ruta = ruta_de(i->data);
        if (std::string_view(ruta).starts_with(dentro)) continue;
        auto cerrado = bloqueado(p.servicio, ruta, interfaz_item);
        if (!cerrado) {
            g_error_free(cerrado.error());
            continue;
        }
        if (!*cerrado) (void)secret_item_delete_sync(SECRET_ITEM(i->data), nullptr, nullptr);
    }
    g_list_free_full(items, g_object_unref);
}

} // namespace

std::expected<std::optional<std::string>, std::string>
CredencialesLibsecret::leer(std::string_view servicio, std::string_view entrada,
                            Desbloqueo desbloqueo) {
    const std::string s(servicio), e(entrada);
    Predeterminada p;
    if (auto r = abrir_predeterminada(p); !r) return std::unexpected(describir(r.error(), ""));
    // Only where `guardar` writes: a copy left elsewhere (another keyring that was the default
    // once) may hold an older value.
    auto item = item_predeterminado(p, s, e);
    if (!item) return std::unexpected(describir(item.error(), ""));
    if (*item == nullptr) return std::optional<std::string>();
    SecretItem* elegido = *item;
    std::expected<std::optional<std::string>, std::string> r;
    auto cerrado = bloqueado_tras_preguntar(p.servicio, elegido, interfaz_item, desbloqueo);
    GError* error = nullptr;
    if (!cerrado) {
        r = std::unexpected(describir(cerrado.error(), ""));
    } else if (*cerrado) {
        r = std::unexpected(describir(nullptr, sigue_bloqueada(desbloqueo)));
    } else if (secret_item_load_secret_sync(elegido, nullptr, &error) == FALSE ||
               error != nullptr) {
        r = std::unexpected(describir(error, "el servicio de secretos no dio el valor"));
    } else if (SecretValue* valor = secret_item_get_secret(elegido); valor == nullptr) {
        r = std::unexpected(describir(nullptr, "el servicio de secretos no dio el valor"));
    } else {
        gsize largo = 0;
        const gchar* bytes = secret_value_get(valor, &largo);
        r = std::optional<std::string>(std::string(bytes, largo));
        // The value's memory is cleared when it goes.
        secret_value_unref(valor);
    }
    g_object_unref(elegido);
    return r;
}

std::expected<void, std::string> CredencialesLibsecret::guardar(std::string_view servicio,
                                                                std::string_view entrada,
                                                                std::string_view valor,
                                                                Desbloqueo desbloqueo) {
    // The store keeps NUL-terminated text; a value holding a NUL byte would be cut short.
    if (valor.find('\0') != std::string_view::npos)
        return std::unexpected(std::string("el valor contiene un byte nulo"));
    const std::string s(servicio), e(entrada), v(valor);
    Predeterminada p;
    if (auto r = abrir_predeterminada(p); !r) return std::unexpected(describir(r.error(), ""));
    if (p.coleccion == nullptr) {
        // Making the default keyring asks the person for its password.
        if (desbloqueo == Desbloqueo::sin_preguntar)
            return std::unexpected(
                describir(nullptr, "no hay llavero predeterminado donde guardar la sesión"));
    } else {
        auto cerrado =
            bloqueado_tras_preguntar(p.servicio, p.coleccion, interfaz_coleccion, desbloqueo);
        if (!cerrado) return std::unexpected(describir(cerrado.error(), ""));
        if (*cerrado) return std::unexpected(describir(nullptr, llavero_cerrado(desbloqueo)));
    }
    const std::string etiqueta = s + " " + e;
    GError* error = nullptr;
    const gboolean hecho = secret_password_store_sync(
        esquema(), SECRET_COLLECTION_DEFAULT, etiqueta.c_str(), v.c_str(), nullptr, &error,
        "service", s.c_str(), "account", e.c_str(), nullptr);
    if (!hecho || error != nullptr)
        return std::unexpected(describir(error, "el servicio de secretos no guardó el valor"));
    borrar_copias_ajenas(p, s, e);
    return {};
}

std::expected<void, std::string> CredencialesLibsecret::borrar(std::string_view servicio,
                                                               std::string_view entrada,
                                                               Desbloqueo desbloqueo) {
    const std::string s(servicio), e(entrada);
    if (auto r = borrar_las_abiertas(s, e); !r) return r;
    auto quedan = copias(s, e, desbloqueo);
    if (!quedan) return std::unexpected(describir(quedan.error(), ""));
    if (quedan->todas == 0) return {};
    if (quedan->bloqueadas > 0)
        return std::unexpected(describir(nullptr, sigue_bloqueada(desbloqueo)));
    // The person unlocked them just now: they go too, and the deletion is done only when no
    // copy is left, in whichever collection it was.
    if (auto r = borrar_las_abiertas(s, e); !r) return r;
    quedan = copias(s, e, Desbloqueo::sin_preguntar);
    if (!quedan) return std::unexpected(describir(quedan.error(), ""));
    if (quedan->bloqueadas > 0)
        return std::unexpected(describir(nullptr, sigue_bloqueada(desbloqueo)));
    if (quedan->todas > 0)
        return std::unexpected(describir(nullptr, "quedan copias de la entrada sin borrar"));
    return {};
}

std::expected<void, std::string> CredencialesLibsecret::comprobar_escritura(Desbloqueo desbloqueo) {
    Predeterminada p;
    if (auto r = abrir_predeterminada(p); !r) return std::unexpected(describir(r.error(), ""));
    // A store without a default keyring yet makes one when the first entry is written.
    if (p.coleccion == nullptr) return {};
    auto cerrado =
        bloqueado_tras_preguntar(p.servicio, p.coleccion, interfaz_coleccion, desbloqueo);
    if (!cerrado) return std::unexpected(describir(cerrado.error(), ""));
    if (*cerrado) return std::unexpected(describir(nullptr, llavero_cerrado(desbloqueo)));
    return {};
}

} // namespace quenlora::escritorio

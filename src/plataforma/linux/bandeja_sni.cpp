/*
 * Publishes a tray icon on the session bus as a StatusNotifierItem object with a dbusmenu menu,
 * and turns the host's method calls into the program's icon and menu events. crear first checks
 * that a watcher owns its name and reports a registered host. It then registers the object from
 * the XML below, builds the menu server, claims a bus name made from the process id, and registers
 * that name with the watcher. Any failure on that path goes through deshacer, which gives back
 * whatever was taken so far. al_llamar and al_leer are the object's callbacks and read
 * descripcion_, so crear sets it before the object goes on the bus.
 */
#include "plataforma/linux/bandeja_sni.hpp"

#include <unistd.h>

#include <libdbusmenu-glib/menuitem.h>
#include <libdbusmenu-glib/server.h>

namespace quenlora::escritorio {
namespace {

// Object path where the item's interface is exported.
constexpr const char* ruta_del_icono = "/StatusNotifierItem";
// Path of the dbusmenu server; al_leer gives it back as the Menu property, which is how the host
// finds the menu.
constexpr const char* ruta_del_menu = "/MenuBar";
// Timeout in milliseconds for every call made through llamar, so a peer that stops answering fails
// the call after three seconds instead of blocking the caller.
constexpr int espera_ms = 3000;

// Only the first interface of this node is registered, so the StatusNotifierItem interface must
// stay first. Declared properties that al_leer does not name fall through to an empty string.
constexpr const char* interfaz_xml = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

// Takes ownership of the error: copies its message, frees it, and uses a fixed text when no error
// was set.
std::string texto_de(GError* error) {
    std::string texto = error != nullptr ? error->message : "error desconocido";
    g_clear_error(&error);
    return texto;
}

// A call that answers one value, with the error's text on failure.
std::expected<GVariant*, std::string> llamar(GDBusConnection* bus, const char* destino,
                                             const char* ruta, const char* interfaz,
                                             const char* metodo, GVariant* argumentos,
                                             const GVariantType* tipo) {
    GError* error = nullptr;
    // A non-null reply belongs to the caller, who must unref it. NO_AUTO_START keeps the bus from
    // launching a service just to answer.
    GVariant* r =
        g_dbus_connection_call_sync(bus, destino, ruta, interfaz, metodo, argumentos, tipo,
                                    G_DBUS_CALL_FLAGS_NO_AUTO_START, espera_ms, nullptr, &error);
    // GIO set error when the reply is null; texto_de frees it.
    if (r == nullptr) return std::unexpected(texto_de(error));
    return r;
}

// The host needs a watcher on the bus and at least one host registered with it.
std::expected<void, std::string> comprobar_anfitrion(GDBusConnection* bus) {
    const std::string vigilante(nombre_del_vigilante);
    // The bus daemon is asked first whether the watcher's name has an owner, so a missing tray
    // gets its own message rather than a failed call.
    auto tiene =
        llamar(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
               "NameHasOwner", g_variant_new("(s)", vigilante.c_str()), G_VARIANT_TYPE("(b)"));
    if (!tiene) return std::unexpected(tiene.error());
    gboolean existe = FALSE;
    g_variant_get(*tiene, "(b)", &existe);
    g_variant_unref(*tiene);
    if (!existe) return std::unexpected("no hay bandeja del sistema: nadie atiende " + vigilante);

    // The watcher's IsStatusNotifierHostRegistered property is read through Properties.Get, which
    // wraps the value in a variant.
    auto anfitrion =
        llamar(bus, vigilante.c_str(), "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties",
               "Get", g_variant_new("(ss)", vigilante.c_str(), "IsStatusNotifierHostRegistered"),
               G_VARIANT_TYPE("(v)"));
    if (!anfitrion) return std::unexpected(anfitrion.error());
    GVariant* valor = nullptr;
    g_variant_get(*anfitrion, "(v)", &valor);
    // A value that is not a boolean counts as no host.
    const bool registrado =
        g_variant_is_of_type(valor, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(valor);
    // Both the inner variant and the reply are released before the result is decided.
    g_variant_unref(valor);
    g_variant_unref(*anfitrion);
    if (!registrado)
        return std::unexpected(std::string("no hay bandeja del sistema: ningún anfitrión"));
    return {};
}

// Images go as ARGB32 in network byte order.
GVariant* imagenes(const std::optional<Icono>& icono) {
    GVariantBuilder lista;
    g_variant_builder_init(&lista, G_VARIANT_TYPE("a(iiay)"));
    // Without an icon the array stays empty, which is still a valid a(iiay) value.
    if (icono) {
        std::vector<std::uint8_t> argb(icono->rgba.size());
        // Each pixel moves from RGBA to ARGB. For example, R,G,B,A = 10,20,30,255 becomes
        // 255,10,20,30. A trailing group of fewer than four bytes stays zero, since argb was
        // zero-filled to the input's length.
        for (std::size_t i = 0; i + 3 < icono->rgba.size(); i += 4) {
            argb[i] = icono->rgba[i + 3];
            argb[i + 1] = icono->rgba[i];
            argb[i + 2] = icono->rgba[i + 1];
            argb[i + 3] = icono->rgba[i + 2];
        }
        GVariant* bytes =
            g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
        // Width and height go as signed ints, the i fields of the declared (iiay) type.
        g_variant_builder_add(&lista, "(ii@ay)", static_cast<int>(icono->ancho),
                              static_cast<int>(icono->alto), bytes);
    }
    return g_variant_builder_end(&lista);
}

// An empty a(iiay) for the overlay, attention and tooltip pixmaps, which are never set.
GVariant* sin_imagenes() {
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

} // namespace

BandejaSni::~BandejaSni() {
    deshacer();
}

// Undoes crear in reverse order and may run on a partly made tray: each step checks its own member
// first. That lets every failure path in crear use it, and it leaves creada_ false so crear can
// run again.
void BandejaSni::deshacer() {
    if (bus_ != nullptr && objeto_ != 0) g_dbus_connection_unregister_object(bus_, objeto_);
    objeto_ = 0;
    if (bus_ != nullptr && !nombre_.empty()) {
        // Giving the name back is best effort: a failed ReleaseName is ignored.
        if (auto r = llamar(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                            "org.freedesktop.DBus", "ReleaseName",
                            g_variant_new("(s)", nombre_.c_str()), G_VARIANT_TYPE("(u)")))
            g_variant_unref(*r);
    }
    nombre_.clear();
    if (menu_ != nullptr) g_object_unref(menu_);
    menu_ = nullptr;
    if (bus_ != nullptr) g_object_unref(bus_);
    bus_ = nullptr;
    creada_ = false;
}

std::expected<void, std::string> BandejaSni::crear(DescripcionBandeja descripcion) {
    // A second call is refused only while the tray exists; after a failure creada_ is false and
    // crear may be retried.
    if (creada_) return std::unexpected(std::string("la bandeja ya existe"));
    GError* error = nullptr;
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    // Nothing else has been taken yet, so this failure needs no deshacer.
    if (bus_ == nullptr) return std::unexpected("no hay bus de sesión: " + texto_de(error));
    // From here on, every failure runs deshacer first, so the bus connection and anything already
    // registered are released.
    auto fallar = [this](std::string texto) -> std::expected<void, std::string> {
        deshacer();
        return std::unexpected(std::move(texto));
    };
    if (auto hay = comprobar_anfitrion(bus_); !hay) return fallar(hay.error());

    // Set before registering, since al_leer and al_llamar read it as soon as the host calls.
    descripcion_ = std::move(descripcion);
    GDBusNodeInfo* nodo = g_dbus_node_info_new_for_xml(interfaz_xml, &error);
    if (nodo == nullptr) return fallar(texto_de(error));
    // Method calls go to al_llamar and property reads to al_leer; with no set handler, every
    // property stays read-only, as the XML declares.
    static const GDBusInterfaceVTable funciones = {
        &BandejaSni::al_llamar, &BandejaSni::al_leer, nullptr, {}};
    // this is the callbacks' data, so the tray must stay at its address while the object is
    // registered.
    objeto_ = g_dbus_connection_register_object(bus_, ruta_del_icono, nodo->interfaces[0],
                                                &funciones, this, nullptr, &error);
    g_dbus_node_info_unref(nodo);
    if (objeto_ == 0) return fallar(texto_de(error));

    menu_ = dbusmenu_server_new(ruta_del_menu);
    DbusmenuMenuitem* raiz = dbusmenu_menuitem_new();
    // One item per entry in descripcion_.menu, in that order, all directly under the root.
    for (const auto& elemento : descripcion_.menu) {
        DbusmenuMenuitem* item = dbusmenu_menuitem_new();
        dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_LABEL, elemento.texto.c_str());
        dbusmenu_menuitem_property_set_bool(item, DBUSMENU_MENUITEM_PROP_ENABLED,
                                            elemento.habilitado);
        // The entry's id rides on the item and is freed with it; the activation handler reads it
        // back.
        g_object_set_data_full(G_OBJECT(item), "quenlora-id", g_strdup(elemento.id.c_str()),
                               g_free);
        // The unary plus turns the captureless lambda into a plain function pointer for
        // G_CALLBACK; the tray comes back as its last argument.
        g_signal_connect(item, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
                         G_CALLBACK(+[](DbusmenuMenuitem* i, guint, void* yo) {
                             auto* bandeja = static_cast<BandejaSni*>(yo);
                             const char* id = static_cast<const char*>(
                                 g_object_get_data(G_OBJECT(i), "quenlora-id"));
                             // An item without an id, or a description without al_elegir, makes
                             // activation do nothing.
                             if (id != nullptr && bandeja->descripcion_.al_elegir)
                                 bandeja->descripcion_.al_elegir(id);
                         }),
                         this);
        dbusmenu_menuitem_child_append(raiz, item);
        // After child_append the parent holds the item, so the creation reference is dropped; the
        // root is treated the same after set_root.
        g_object_unref(item);
    }
    dbusmenu_server_set_root(menu_, raiz);
    g_object_unref(raiz);

    // With process id 4321 the name is org.kde.StatusNotifierItem-4321-1, so a process can hold
    // only one such name.
    nombre_ = "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-1";
    auto pedido =
        llamar(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
               "RequestName", g_variant_new("(su)", nombre_.c_str(), 4u /* do not queue */),
               G_VARIANT_TYPE("(u)"));
    if (!pedido) {
        // Cleared before fallar so deshacer does not release a name this process never got.
        nombre_.clear();
        return fallar(pedido.error());
    }
    guint resultado = 0;
    g_variant_get(*pedido, "(u)", &resultado);
    g_variant_unref(*pedido);
    // Any other reply means someone else owns the name, so it is cleared and not released either.
    if (resultado != 1 /* primary owner */) {
        std::string texto = "el nombre " + nombre_ + " ya tiene dueño en el bus";
        nombre_.clear();
        return fallar(std::move(texto));
    }

    const std::string vigilante(nombre_del_vigilante);
    // The watcher is told the bus name and then reads the properties through al_leer; no reply
    // type is required.
    auto registro =
        llamar(bus_, vigilante.c_str(), "/StatusNotifierWatcher", vigilante.c_str(),
               "RegisterStatusNotifierItem", g_variant_new("(s)", nombre_.c_str()), nullptr);
    if (!registro) return fallar(registro.error());
    g_variant_unref(*registro);
    // Set only after every step has succeeded.
    creada_ = true;
    return {};
}

// Every method gets an empty reply at once, and only then is the event passed on. Activate maps to
// the left button, SecondaryActivate to the middle one and ContextMenu to the right one, each
// reported as a released click. Scroll and the coordinates produce nothing.
void BandejaSni::al_llamar(GDBusConnection*, const char*, const char*, const char*,
                           const char* metodo, GVariant*, GDBusMethodInvocation* invocacion,
                           void* datos) {
    auto* yo = static_cast<BandejaSni*>(datos);
    const std::string_view m(metodo);
    std::optional<BotonRaton> boton;
    if (m == "Activate")
        boton = BotonRaton::izquierdo;
    else if (m == "SecondaryActivate")
        boton = BotonRaton::central;
    else if (m == "ContextMenu")
        boton = BotonRaton::derecho;
    g_dbus_method_invocation_return_value(invocacion, nullptr);
    if (boton && yo->descripcion_.al_evento_icono)
        yo->descripcion_.al_evento_icono(
            EventoIcono{TipoEventoIcono::clic, *boton, EstadoBoton::soltado});
}

// Each read builds a fresh value from descripcion_ and never sets the error. Unnamed string
// properties such as IconName or IconThemePath fall through to the empty string at the end.
GVariant* BandejaSni::al_leer(GDBusConnection*, const char*, const char*, const char*,
                              const char* propiedad, GError**, void* datos) {
    auto* yo = static_cast<BandejaSni*>(datos);
    const auto& d = yo->descripcion_;
    const std::string_view p(propiedad);
    if (p == "Category") return g_variant_new_string("ApplicationStatus");
    if (p == "Id") return g_variant_new_string(d.id.c_str());
    if (p == "Title")
        return g_variant_new_string(d.titulo ? d.titulo->c_str() : d.descripcion_emergente.c_str());
    if (p == "Status") return g_variant_new_string("Active");
    if (p == "WindowId") return g_variant_new_int32(0);
    if (p == "IconPixmap") return imagenes(d.imagen);
    if (p == "OverlayIconPixmap" || p == "AttentionIconPixmap") return sin_imagenes();
    if (p == "ToolTip")
        return g_variant_new("(s@a(iiay)ss)", "", sin_imagenes(), d.descripcion_emergente.c_str(),
                             "");
    // A left click shows the menu only when the program asks for it.
    if (p == "ItemIsMenu") return g_variant_new_boolean(d.menu_con_clic_izquierdo);
    // Points the host to the dbusmenu server that crear built.
    if (p == "Menu") return g_variant_new_object_path(ruta_del_menu);
    return g_variant_new_string("");
}

} // namespace quenlora::escritorio

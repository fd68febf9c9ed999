#pragma once
// The tray a desktop offers: a StatusNotifierWatcher with one host registered, on the session
// bus, and the ids of the items of a tray menu's layout.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "servicio_en_el_bus.hpp"

namespace quenlora::prueba {

// A StatusNotifierWatcher with one host registered, as a desktop's tray offers it.
class Vigilante {
  public:
    // The bus name under which the program registered its item (empty when none did in time).
    std::string registrado(std::chrono::seconds espera = std::chrono::seconds(120)) {
        std::unique_lock l(m_);
        cv_.wait_for(l, espera, [&] { return !registrado_.empty(); });
        return registrado_;
    }

    GVariant* llamar(const std::string& destino, const char* ruta, const char* interfaz,
                     const char* metodo, GVariant* argumentos) {
        return servicio_.llamar(destino, ruta, interfaz, metodo, argumentos);
    }

    // Clicks the item with this text in the menu of the tray item `item`, as the desktop's
    // tray does when a person picks it; its id, or nothing when the menu has no such item.
    std::optional<int> pulsar(const std::string& item, std::string_view texto);

  private:
    static void registrar(GDBusConnection*, const char*, const char*, const char*, const char*,
                          GVariant* argumentos, GDBusMethodInvocation* invocacion, void* yo) {
        const char* servicio = nullptr;
        g_variant_get(argumentos, "(&s)", &servicio);
        auto* v = static_cast<Vigilante*>(yo);
        {
            std::lock_guard l(v->m_);
            v->registrado_ = servicio;
        }
        v->cv_.notify_all();
        g_dbus_method_invocation_return_value(invocacion, nullptr);
    }
    static GVariant* propiedad(GDBusConnection*, const char*, const char*, const char*, const char*,
                               GError**, void*) {
        return g_variant_new_boolean(TRUE);
    }
    static constexpr GDBusInterfaceVTable funciones_ = {&registrar, &propiedad, nullptr, {}};

    std::mutex m_;
    std::condition_variable cv_;
    std::string registrado_;
    // Last: it answers calls as soon as it exists.
    ServicioEnElBus servicio_{
        R"(<node><interface name="org.kde.StatusNotifierWatcher">
             <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
             <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
           </interface></node>)",
        "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher", &funciones_, this};
};

// The id of the tray menu item with this text, from the menu's layout.
inline std::optional<int> elemento_del_menu(GVariant* disposicion, std::string_view texto) {
    GVariant* raiz = g_variant_get_child_value(disposicion, 1);
    GVariant* hijos = g_variant_get_child_value(raiz, 2);
    std::optional<int> id;
    for (gsize i = 0; i < g_variant_n_children(hijos) && !id; ++i) {
        GVariant* envuelto = g_variant_get_child_value(hijos, i);
        GVariant* hijo = g_variant_get_variant(envuelto);
        gint32 numero = 0;
        GVariant* propiedades = nullptr;
        g_variant_get_child(hijo, 0, "i", &numero);
        propiedades = g_variant_get_child_value(hijo, 1);
        const char* etiqueta = nullptr;
        if (g_variant_lookup(propiedades, "label", "&s", &etiqueta) && texto == etiqueta)
            id = numero;
        g_variant_unref(propiedades);
        g_variant_unref(hijo);
        g_variant_unref(envuelto);
    }
    g_variant_unref(hijos);
    g_variant_unref(raiz);
    return id;
}

inline std::optional<int> Vigilante::pulsar(const std::string& item, std::string_view texto) {
    GVariant* disposicion = llamar(item, "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                                   g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
    if (disposicion == nullptr) return std::nullopt;
    const std::optional<int> id = elemento_del_menu(disposicion, texto);
    g_variant_unref(disposicion);
    if (!id) return std::nullopt;
    GVariant* r = llamar(item, "/MenuBar", "com.canonical.dbusmenu", "Event",
                         g_variant_new("(isvu)", *id, "clicked", g_variant_new_int32(0), 0u));
    if (r != nullptr) g_variant_unref(r);
    return id;
}

} // namespace quenlora::prueba

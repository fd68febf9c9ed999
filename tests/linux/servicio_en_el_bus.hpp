#pragma once
// One object of a desktop service on the test's session bus, under a well-known name, on a
// connection and a thread of its own, so that the code under test may call it synchronously.

#include <future>
#include <string>
#include <thread>

#include <gio/gio.h>

namespace quenlora::prueba {

// A connection to the session bus of its own, not the one the process shares (made on the
// calling thread's main context); null when the bus cannot be reached.
inline GDBusConnection* conexion_propia_al_bus_de_sesion() {
    gchar* direccion = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    GDBusConnection* bus = nullptr;
    if (direccion != nullptr)
        bus = g_dbus_connection_new_for_address_sync(
            direccion,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
    g_free(direccion);
    return bus;
}

class ServicioEnElBus {
  public:
    // `xml` describes one interface; `funciones` answer its calls on the service's thread,
    // with `datos` as their last argument.
    ServicioEnElBus(std::string xml, std::string ruta, std::string nombre,
                    const GDBusInterfaceVTable* funciones, void* datos) {
        std::promise<bool> listo;
        auto activo = listo.get_future();
        hilo_ = std::thread([&] { servir(xml, ruta, nombre, funciones, datos, listo); });
        activo_ = activo.get();
    }
    ~ServicioEnElBus() {
        // Queued on the service's own context, so it ends the loop even before the loop runs.
        if (activo_)
            g_main_context_invoke(
                contexto_,
                +[](gpointer bucle) {
                    g_main_loop_quit(static_cast<GMainLoop*>(bucle));
                    return G_SOURCE_REMOVE;
                },
                bucle_);
        hilo_.join();
    }
    ServicioEnElBus(const ServicioEnElBus&) = delete;
    ServicioEnElBus& operator=(const ServicioEnElBus&) = delete;

    // Whether the object is served and the name is the service's.
    bool activo() const { return activo_; }

    // A call over the service's connection; null when it fails.
    GVariant* llamar(const std::string& destino, const char* ruta, const char* interfaz,
                     const char* metodo, GVariant* argumentos) {
        return g_dbus_connection_call_sync(bus_, destino.c_str(), ruta, interfaz, metodo,
                                           argumentos, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
                                           nullptr, nullptr);
    }

  private:
    void servir(const std::string& xml, const std::string& ruta, const std::string& nombre,
                const GDBusInterfaceVTable* funciones, void* datos, std::promise<bool>& listo) {
        contexto_ = g_main_context_new();
        g_main_context_push_thread_default(contexto_);
        bucle_ = g_main_loop_new(contexto_, FALSE);
        bus_ = conexion_propia_al_bus_de_sesion();
        GDBusNodeInfo* nodo = g_dbus_node_info_new_for_xml(xml.c_str(), nullptr);
        bool activo = bus_ != nullptr && nodo != nullptr &&
                      g_dbus_connection_register_object(bus_, ruta.c_str(), nodo->interfaces[0],
                                                        funciones, datos, nullptr, nullptr) != 0;
        if (nodo != nullptr) g_dbus_node_info_unref(nodo);
        GVariant* respuesta =
            activo
                ? llamar("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "RequestName", g_variant_new("(su)", nombre.c_str(), 4u)) // do not queue
                : nullptr;
        guint32 dueno = 0;
        if (respuesta != nullptr) {
            g_variant_get(respuesta, "(u)", &dueno);
            g_variant_unref(respuesta);
        }
        activo = dueno == 1; // the primary owner
        listo.set_value(activo);
        if (activo) g_main_loop_run(bucle_);
        if (bus_ != nullptr) {
            g_dbus_connection_close_sync(bus_, nullptr, nullptr);
            g_object_unref(bus_);
        }
        g_main_loop_unref(bucle_);
        g_main_context_pop_thread_default(contexto_);
        g_main_context_unref(contexto_);
    }

    std::thread hilo_;
    GMainContext* contexto_ = nullptr;
    GMainLoop* bucle_ = nullptr;
    GDBusConnection* bus_ = nullptr;
    bool activo_ = false;
};

} // namespace quenlora::prueba

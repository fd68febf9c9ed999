// Platform services that need the display or the session bus, without a whole start-up.

#include <chrono>
#include <fstream>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "apoyo/carpeta_temporal.hpp"
#include "espacio/portapapeles.hpp"
#include "plataforma/linux/abridor_gio.hpp"

#include "plataforma/linux/hilo_principal_gtk.hpp"
#include "plataforma/linux/notificaciones_libnotify.hpp"
#include "plataforma/linux/portapapeles_gtk.hpp"
#include "plataforma/linux/shell_gtk.hpp"
#include "servicio_en_el_bus.hpp"

namespace quenlora::recursos {
// Declared here so the icon test below can read both the interface's table and the test pages'
// table.
const Tabla& tabla_de_la_interfaz();
const Tabla& tabla_de_paginas();
} // namespace quenlora::recursos

namespace quenlora::escritorio {
namespace {

// The text mixes an accented letter and an emoji, so a read that lost or re-encoded UTF-8 would
// not compare equal. The sequence number must both change from its value before the write and be
// nonzero.
TEST(PortapapelesGtk, LoQueSeCopiaSeLeeYCambiaElNumeroDeSecuencia) {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    HiloPrincipalGtk hilo;
    PortapapelesGtk portapapeles(hilo);
    const auto antes = portapapeles.numero_de_secuencia();
    ASSERT_TRUE(portapapeles.escribir_texto("añil y 🌿", nullptr));
    EXPECT_EQ(portapapeles.leer_texto(), "añil y 🌿");
    // The display reports the new owner through the main loop.
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The display reports the new owner only through the default main context, so the loop pumps
    // it without blocking. If nothing pumps it, the number never changes and the loop just runs
    // out its 10 seconds.
    while (portapapeles.numero_de_secuencia() == antes && std::chrono::steady_clock::now() < fin)
        g_main_context_iteration(nullptr, FALSE);
    EXPECT_NE(portapapeles.numero_de_secuencia(), antes);
    EXPECT_NE(portapapeles.numero_de_secuencia(), 0u);
}

// The display reports a new owner only once the main loop runs: a read issued right after a
// write, before that, must still answer what was written and not the cached text.
TEST(PortapapelesGtk, UnaLecturaJustoDespuesDeEscribirDaLoEscrito) {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    HiloPrincipalGtk hilo;
    PortapapelesGtk portapapeles(hilo);
    CacheDelPortapapeles cache;
    ASSERT_TRUE(escribir_portapapeles(portapapeles, "primero", nullptr));
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // This waits until the first owner has been reported, so the sequence number leaves 0.
    while (portapapeles.numero_de_secuencia() == 0 && std::chrono::steady_clock::now() < fin)
        g_main_context_iteration(nullptr, FALSE);
    // Every pending event is drained, so the sequence number is settled before the first read
    // fills the cache with "primero".
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    ASSERT_EQ(leer_portapapeles(portapapeles, cache), "primero");
    ASSERT_EQ(leer_portapapeles(portapapeles, cache), "primero"); // from the cache
    // The main loop is not pumped after this write, so the display has not yet reported the new
    // owner. The next read must still return "segundo" rather than the cached "primero".
    ASSERT_TRUE(escribir_portapapeles(portapapeles, "segundo", nullptr));
    EXPECT_EQ(leer_portapapeles(portapapeles, cache), "segundo");
}

TEST(NotificacionesLibnotify, SinServicioDeAvisosMostrarFallaConUnTexto) {
    // The test bus starts no service, so nobody shows notifications.
    NotificacionesLibnotify avisos;
    auto hecho = avisos.mostrar("Quenlora", "Tienes 3 correos sin leer");
    // On failure `mostrar` carries an error text instead of a value, and the test only asks that
    // this text is not empty.
    ASSERT_FALSE(hecho.has_value());
    EXPECT_FALSE(hecho.error().empty());
}

TEST(ShellGtk, ElIconoDeLaAplicacionSaleDeLaMarcaDeLaInterfaz) {
    // The interface's brand mark gives a 32×32 image in RGBA, 4 bytes per pixel, so 32·32·4 = 4096
    // bytes.
    auto icono = icono_de_la_tabla(recursos::tabla_de_la_interfaz());
    ASSERT_TRUE(icono.has_value());
    EXPECT_EQ(icono->ancho, 32u);
    EXPECT_EQ(icono->alto, 32u);
    EXPECT_EQ(icono->rgba.size(), 32u * 32u * 4u);
    // Test pages carry no brand mark: then there is no icon, and the reason names the mark.
    auto sin_marca = icono_de_la_tabla(recursos::tabla_de_paginas());
    ASSERT_FALSE(sin_marca.has_value());
    EXPECT_NE(sin_marca.error().find("/marca/favicon-32.png"), std::string::npos);
}

// A file manager on the test's session bus: keeps the addresses of each ShowItems call.
class GestorDeArchivosDePrueba {
  public:
    bool activo() const { return servicio_.activo(); }
    // Returns a copy taken under the lock, because `atender` appends to the list from the
    // service's own thread.
    std::vector<std::string> pedidos() {
        std::lock_guard l(m_);
        return pedidos_;
    }

  private:
    // This runs on the service's thread. ShowItems arguments unpack as "(as&s)": a list of URIs,
    // then a startup string that is ignored. Every call gets an empty reply, including methods
    // other than ShowItems.
    static void atender(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                        const gchar* metodo, GVariant* parametros, GDBusMethodInvocation* llamada,
                        gpointer datos) {
        auto* yo = static_cast<GestorDeArchivosDePrueba*>(datos);
        if (g_strcmp0(metodo, "ShowItems") == 0) {
            GVariantIter* uris = nullptr;
            const gchar* arranque = nullptr;
            g_variant_get(parametros, "(as&s)", &uris, &arranque);
            const gchar* uri = nullptr;
            std::lock_guard l(yo->m_);
            while (g_variant_iter_next(uris, "&s", &uri))
                yo->pedidos_.emplace_back(uri);
            g_variant_iter_free(uris);
        }
        g_dbus_method_invocation_return_value(llamada, nullptr);
    }
    // Only the method-call handler is set; the interface has no properties to get or set.
    static constexpr GDBusInterfaceVTable funciones_ = {&atender, nullptr, nullptr, {}};

    // Guards `pedidos_` between the service's thread and the test's thread.
    std::mutex m_;
    std::vector<std::string> pedidos_;
    // Last: it answers calls as soon as it exists.
    prueba::ServicioEnElBus servicio_{
        "<node><interface name='org.freedesktop.FileManager1'><method name='ShowItems'>"
        "<arg type='as' direction='in'/><arg type='s' direction='in'/></method>"
        "</interface></node>",
        "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1", &funciones_, this};
};

TEST(AbridorGio, ElArchivoSeMuestraPorElGestorDeArchivosDelBusDeSesion) {
    prueba::CarpetaTemporal carpeta;
    // The space and parentheses in the name check how the path is escaped into a URI.
    const auto ruta = carpeta.ruta() / "informe (1).pdf";
    // One byte is written so that the file exists on disk.
    std::ofstream(ruta) << "x";
    GestorDeArchivosDePrueba gestor;
    ASSERT_TRUE(gestor.activo());
    AbridorGio abridor;
    ASSERT_TRUE(abridor.mostrar_en_carpeta(ruta));
    GFile* archivo = g_file_new_for_path(ruta.c_str());
    gchar* uri = g_file_get_uri(archivo);
    // Exactly one request is expected, and it must carry the same URI that GIO builds for the
    // path.
    EXPECT_EQ(gestor.pedidos(), std::vector<std::string>{uri});
    // The space is escaped as %20 and the parentheses are kept as they are.
    EXPECT_NE(std::string(uri).find("informe%20(1).pdf"), std::string::npos);
    g_free(uri);
    g_object_unref(archivo);
}

// A notification server on the test's session bus: keeps the title and text of each notice.
class ServidorDeAvisosDePrueba {
  public:
    bool activo() const { return servicio_.activo(); }
    std::vector<std::pair<std::string, std::string>> avisos() {
        std::lock_guard l(m_);
        return avisos_;
    }

  private:
    static void atender(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                        const gchar* metodo, GVariant* parametros, GDBusMethodInvocation* llamada,
                        gpointer datos) {
        // `datos` is the `this` handed to `servicio_`, so the handler reaches the server's own
        // list.
        auto* yo = static_cast<ServidorDeAvisosDePrueba*>(datos);
        if (g_strcmp0(metodo, "Notify") == 0) {
            const gchar* titulo = nullptr;
            const gchar* texto = nullptr;
            // In Notify's signature (s, u, s, s, s, …), child 3 is the title and child 4 is the
            // body text.
            g_variant_get_child(parametros, 3, "&s", &titulo);
            g_variant_get_child(parametros, 4, "&s", &texto);
            {
                std::lock_guard l(yo->m_);
                yo->avisos_.emplace_back(titulo, texto);
            }
            // Notify replies with 1 as the notification's id.
            g_dbus_method_invocation_return_value(llamada, g_variant_new("(u)", 1u));
        } else if (g_strcmp0(metodo, "GetServerInformation") == 0) {
            // GetServerInformation replies with four strings: name, vendor, version and the
            // notification spec version.
            g_dbus_method_invocation_return_value(
                llamada, g_variant_new("(ssss)", "prueba", "quenlora", "1", "1.2"));
        } else if (g_strcmp0(metodo, "GetCapabilities") == 0) {
            // A null-terminated array with no entries, so the server reports no capabilities.
            const gchar* ninguna[] = {nullptr};
            g_dbus_method_invocation_return_value(llamada, g_variant_new("(^as)", ninguna));
        } else {
            // CloseNotification, and any other method, gets an empty reply.
            g_dbus_method_invocation_return_value(llamada, nullptr);
        }
    }
    static constexpr GDBusInterfaceVTable funciones_ = {&atender, nullptr, nullptr, {}};

    std::mutex m_;
    std::vector<std::pair<std::string, std::string>> avisos_;
    // Last: it answers calls as soon as it exists.
    prueba::ServicioEnElBus servicio_{
        "<node><interface name='org.freedesktop.Notifications'>"
        "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
        "<arg type='s' direction='in'/><arg type='s' direction='in'/>"
        "<arg type='s' direction='in'/><arg type='as' direction='in'/>"
        "<arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
        "<arg type='u' direction='out'/></method>"
        "<method name='GetServerInformation'><arg type='s' direction='out'/>"
        "<arg type='s' direction='out'/><arg type='s' direction='out'/>"
        "<arg type='s' direction='out'/></method>"
        "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
        "<method name='CloseNotification'><arg type='u' direction='in'/></method>"
        "</interface></node>",
        "/org/freedesktop/Notifications", "org.freedesktop.Notifications", &funciones_, this};
};

TEST(NotificacionesLibnotify, ElAvisoLlegaAlServidorDeAvisosDelBusDeSesion) {
    // The server is built before `avisos`, so its name is already owned on the bus when the notice
    // is sent.
    ServidorDeAvisosDePrueba servidor;
    ASSERT_TRUE(servidor.activo());
    NotificacionesLibnotify avisos;
    auto hecho = avisos.mostrar("Quenlora", "Tienes 3 correos sin leer");
    // If showing fails, the error text is printed along with the failure.
    ASSERT_TRUE(hecho.has_value()) << hecho.error();
    // Exactly one notice is expected, and its title and text must arrive unchanged.
    EXPECT_EQ(servidor.avisos(), (std::vector<std::pair<std::string, std::string>>{
                                     {"Quenlora", "Tienes 3 correos sin leer"}}));
}

} // namespace
} // namespace quenlora::escritorio

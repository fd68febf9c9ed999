// The verification double of the end-to-end suite: a polkit authority on the suite's private
// system bus. The program runs as root there, and a real polkitd authorizes root without any
// prompt (so it would report no verification at all); this one answers as polkitd answers an
// ordinary user: a check without interaction asks for a challenge, and an interactive check is
// decided as the step says in the answer file ("aprobar", "sin-agente" for a session where no
// authentication agent is registered, or anything else for a person who cancels the prompt).
// As polkitd does, it refuses to register a second agent for a scope that has one (the
// person's agent, unless "sin-agente"), and with no agent an interactive check answers the
// challenge again. Every check is written as one line to the log file.
// Usage: autoridad_extremo ACCION RESPUESTA REGISTRO (the system bus from DBUS_SYSTEM_BUS_ADDRESS).

#include <gio/gio.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

constexpr const char* xml = R"XML(<node>
  <interface name="org.freedesktop.PolicyKit1.Authority">
    <method name="EnumerateActions">
      <arg type="s" name="locale" direction="in"/>
      <arg type="a(ssssssuuua{ss})" name="action_descriptions" direction="out"/>
    </method>
    <method name="CheckAuthorization">
      <arg type="(sa{sv})" name="subject" direction="in"/>
      <arg type="s" name="action_id" direction="in"/>
      <arg type="a{ss}" name="details" direction="in"/>
      <arg type="u" name="flags" direction="in"/>
      <arg type="s" name="cancellation_id" direction="in"/>
      <arg type="(bba{ss})" name="result" direction="out"/>
    </method>
    <method name="CancelCheckAuthorization">
      <arg type="s" name="cancellation_id" direction="in"/>
    </method>
    <method name="RegisterAuthenticationAgent">
      <arg type="(sa{sv})" name="subject" direction="in"/>
      <arg type="s" name="locale" direction="in"/>
      <arg type="s" name="object_path" direction="in"/>
    </method>
    <method name="UnregisterAuthenticationAgent">
      <arg type="(sa{sv})" name="subject" direction="in"/>
      <arg type="s" name="object_path" direction="in"/>
    </method>
    <property type="s" name="BackendName" access="read"/>
    <property type="s" name="BackendVersion" access="read"/>
    <property type="u" name="BackendFeatures" access="read"/>
    <signal name="Changed"/>
  </interface>
</node>)XML";

struct Estado {
    std::string accion;
    std::string respuesta;
    std::string registro;
};

std::string leer(const std::string& ruta) {
    std::ifstream f(ruta);
    std::string palabra;
    f >> palabra;
    return palabra;
}

void anotar(const Estado& e, const std::string& linea) {
    std::ofstream(e.registro, std::ios::app) << linea << std::endl;
}

void al_llamar(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* metodo,
               GVariant* parametros, GDBusMethodInvocation* llamada, gpointer datos) {
    const auto& e = *static_cast<const Estado*>(datos);
    const std::string m(metodo);
    if (m == "EnumerateActions") {
        GVariantBuilder acciones;
        g_variant_builder_init(&acciones, G_VARIANT_TYPE("a(ssssssuuua{ss})"));
        g_variant_builder_add(&acciones, "(ssssssuuu@a{ss})", e.accion.c_str(), "", "", "", "", "",
                              2u, 2u, 2u, g_variant_new_array(G_VARIANT_TYPE("{ss}"), nullptr, 0));
        g_dbus_method_invocation_return_value(llamada,
                                              g_variant_new("(a(ssssssuuua{ss}))", &acciones));
        return;
    }
    const bool sin_agente = leer(e.respuesta) == "sin-agente";
    if (m == "RegisterAuthenticationAgent") {
        anotar(e, sin_agente ? "registrar-agente aceptado" : "registrar-agente ya-hay");
        if (sin_agente)
            g_dbus_method_invocation_return_value(llamada, nullptr);
        else
            g_dbus_method_invocation_return_dbus_error(
                llamada, "org.freedesktop.PolicyKit1.Error.Failed",
                "An authentication agent already exists for the given subject");
        return;
    }
    if (m == "CancelCheckAuthorization" || m == "UnregisterAuthenticationAgent") {
        g_dbus_method_invocation_return_value(llamada, nullptr);
        return;
    }
    if (m != "CheckAuthorization") {
        g_dbus_method_invocation_return_dbus_error(
            llamada, "org.freedesktop.DBus.Error.UnknownMethod", metodo);
        return;
    }
    const gchar* accion = nullptr;
    guint32 opciones = 0;
    g_variant_get(parametros, "((&s@a{sv})&s@a{ss}u&s)", nullptr, nullptr, &accion, nullptr,
                  &opciones, nullptr);
    const bool interactiva = (opciones & 1u) != 0;
    const bool conocida = e.accion == accion;
    bool autorizada = false, desafio = false, descartada = false;
    if (conocida && (!interactiva || sin_agente))
        desafio = true;
    else if (conocida)
        (leer(e.respuesta) == "aprobar" ? autorizada : descartada) = true;
    std::ostringstream linea;
    linea << "comprobar " << accion << (interactiva ? " interactiva " : " sin-interaccion ")
          << (autorizada   ? "autorizada"
              : desafio    ? "desafio"
              : descartada ? "cancelada"
                           : "no");
    anotar(e, linea.str());
    GVariantBuilder detalles;
    g_variant_builder_init(&detalles, G_VARIANT_TYPE("a{ss}"));
    if (descartada) g_variant_builder_add(&detalles, "{ss}", "polkit.dismissed", "true");
    g_dbus_method_invocation_return_value(
        llamada, g_variant_new("((bba{ss}))", autorizada, desafio, &detalles));
}

GVariant* al_leer(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                  const gchar* propiedad, GError**, gpointer) {
    const std::string p(propiedad);
    if (p == "BackendFeatures") return g_variant_new_uint32(0);
    return g_variant_new_string(p == "BackendName" ? "autoridad-extremo" : "1");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "uso: autoridad_extremo ACCION RESPUESTA REGISTRO\n";
        return 2;
    }
    Estado estado{argv[1], argv[2], argv[3]};
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
    if (bus == nullptr) {
        std::cerr << "sin bus del sistema: " << error->message << "\n";
        return 1;
    }
    GDBusNodeInfo* nodo = g_dbus_node_info_new_for_xml(xml, nullptr);
    static const GDBusInterfaceVTable funciones = {al_llamar, al_leer, nullptr, {}};
    if (g_dbus_connection_register_object(bus, "/org/freedesktop/PolicyKit1/Authority",
                                          nodo->interfaces[0], &funciones, &estado, nullptr,
                                          &error) == 0) {
        std::cerr << "no se pudo exportar la autoridad: " << error->message << "\n";
        return 1;
    }
    GVariant* r = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.PolicyKit1", 4u), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (r == nullptr) {
        std::cerr << "no se pudo tomar el nombre: " << error->message << "\n";
        return 1;
    }
    g_variant_unref(r);
    anotar(estado, "lista");
    GMainLoop* bucle = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(bucle);
    return 0;
}

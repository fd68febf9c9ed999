// The Linux verifier against a real polkit authority: a private system bus with polkitd on
// it, the program's action file placed where polkitd reads actions inside a private mount
// namespace (the machine's own folders untouched), the verifier running as another user (root
// is always authorized) and a test authentication agent that approves or cancels. Only root
// can set this up; any other user gets the test skipped with the reason.

#include <fcntl.h>
#include <gio/gio.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "apoyo/esperas.hpp"
#include "apoyo/procesos.hpp"

namespace quenlora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The uid the verifier is started for; it must not be 0, because a root subject is authorized
// without any prompt, and both the agent's subject and its response identity use this same uid.
constexpr uid_t otro_usuario = 65534;
// The folder preparar_acciones bind-mounts over inside the test's private mount namespace;
// TearDownTestSuite unmounts it here again.
constexpr const char* acciones_del_sistema = "/usr/share/polkit-1/actions";
constexpr const char* nombre_de_la_autoridad = "org.freedesktop.PolicyKit1";
constexpr const char* ruta_de_la_autoridad = "/org/freedesktop/PolicyKit1/Authority";
constexpr const char* interfaz_de_la_autoridad = "org.freedesktop.PolicyKit1.Authority";
// One object path serves three uses: the agent exports its interface here, and passes this path to
// both RegisterAuthenticationAgent and UnregisterAuthenticationAgent, so polkitd calls
// BeginAuthentication on this object.
constexpr const char* ruta_del_agente = "/com/quenlora/prueba/Agente";
using prueba::limite;
using prueba::Proceso;

// The process's start time as the kernel counts it: field 22 of /proc/PID/stat.
std::uint64_t inicio_del_proceso(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string todo((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The command name sits in parentheses and may itself hold spaces or ')', so parsing starts
    // after the last ')'; the +2 skips ") " and leaves field 3 first.
    std::istringstream resto(todo.substr(todo.rfind(')') + 2));
    std::string campo;
    // After the name come fields 3 onwards; field 22 is the 20th of them.
    for (int i = 3; i <= 22; ++i)
        resto >> campo;
    // Reading fields 3 to 22 takes 20 extractions, so `campo` ends on field 22. Polkit's
    // unix-process subject pairs it with the pid to name one process.
    return std::stoull(campo);
}

// Sets DBUS_SYSTEM_BUS_ADDRESS in each child's environment, so polkitd and the verifier take the
// private bus as their system bus.
std::vector<std::string> entorno_con_bus(const std::string& direccion) {
    return prueba::entorno_de_prueba({{"DBUS_SYSTEM_BUS_ADDRESS", direccion}},
                                     [](std::string_view) { return true; });
}

// A private system bus: its own dbus-daemon, with a socket anyone may reach, allowing all.
class BusPrivado {
  public:
    // Writes the bus configuration into `carpeta` and starts dbus-daemon on it; `direccion` is
    // filled only when the daemon prints its address.
    explicit BusPrivado(const fs::path& carpeta) {
        // The socket lives in this folder, so the folder is opened to all users: the verifier runs
        // as another user and must reach it.
        fs::create_directories(carpeta);
        ::chmod(carpeta.c_str(), 0755);
        const fs::path configuracion = carpeta / "bus.conf";
        // EXTERNAL authentication takes each peer's uid from the socket. The default policy lets
        // every user own any name and send or receive every message type, so polkitd can take the
        // authority's name and the unprivileged verifier can call it.
        std::ofstream(configuracion)
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>system</type>"
               "<listen>unix:path="
            << (carpeta / "system_bus_socket").string()
            << "</listen><auth>EXTERNAL</auth>"
               "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>"
               "<allow send_type=\"method_call\"/><allow send_type=\"signal\"/>"
               "<allow send_type=\"method_return\"/><allow send_type=\"error\"/>"
               "<allow receive_type=\"method_call\"/><allow receive_type=\"signal\"/>"
               "<allow receive_type=\"method_return\"/><allow receive_type=\"error\"/>"
               "</policy></busconfig>\n";
        // --nofork keeps the daemon itself as the launched child, owned by `demonio`.
        // --print-address=1 writes the bus address to standard output, where the next statement
        // reads it.
        demonio =
            Proceso::lanzar({"/usr/bin/dbus-daemon", "--config-file=" + configuracion.string(),
                             "--nofork", "--print-address=1"},
                            entorno_con_bus(""));
        // When no line comes, `direccion` stays empty and SetUp's assertion stops the test.
        if (auto linea = demonio->leer_linea()) direccion = *linea;
    }
    std::unique_ptr<Proceso> demonio;
    std::string direccion;
};

// A connection of the test (as root) to a private bus, whose calls and exported objects are
// served on a thread of its own.
class Conexion {
  public:
    // Builds a private context and loop first, so the connection and any exported object are tied
    // to them and not to the test thread's default context.
    explicit Conexion(const std::string& direccion) {
        contexto = g_main_context_new();
        bucle = g_main_loop_new(contexto, FALSE);
        g_main_context_push_thread_default(contexto);
        GError* e = nullptr;
        // AUTHENTICATION_CLIENT authenticates as a client; MESSAGE_BUS_CONNECTION registers with
        // the bus daemon for a unique name, which a peer needs before it can call named services.
        conexion = g_dbus_connection_new_for_address_sync(
            direccion.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &e);
        g_main_context_pop_thread_default(contexto);
        // A failure is recorded and construction goes on with a null `conexion`; the destructor
        // checks for it.
        if (e) {
            ADD_FAILURE() << e->message;
            g_error_free(e);
        }
    }
    // Serves the exported objects from here on; only once they are all registered, since
    // they register into the loop's context while no thread runs it.
    void servir() {
        // The joinable check turns later calls into no-ops, so a second Agente on the same
        // connection starts no second thread.
        if (!hilo.joinable()) hilo = std::thread([this] { g_main_loop_run(bucle); });
    }
    // Teardown order is stop the loop, join, unregister, close, then unref. This way no handler
    // runs against an object or connection being freed.
    ~Conexion() {
        if (hilo.joinable()) {
            // The loop is stopped from its own thread, once it runs.
            g_main_context_invoke(
                contexto,
                [](gpointer b) -> gboolean {
                    // g_main_context_invoke runs this in the loop's thread, which quits the loop
                    // and lets `join` return.
                    g_main_loop_quit(static_cast<GMainLoop*>(b));
                    return G_SOURCE_REMOVE;
                },
                bucle);
            hilo.join();
        }
        // Nonzero only if an Agente is still registered. Agente's destructor resets it to 0, so
        // one registration is never unregistered twice.
        if (registro) g_dbus_connection_unregister_object(conexion, registro);
        if (conexion) {
            g_dbus_connection_close_sync(conexion, nullptr, nullptr);
            g_object_unref(conexion);
        }
        g_main_loop_unref(bucle);
        g_main_context_unref(contexto);
    }

    // Calls a method of the authority; the error's text when it fails.
    std::optional<std::string> llamar_a_la_autoridad(const char* metodo, GVariant* argumentos) {
        GError* e = nullptr;
        GVariant* r = g_dbus_connection_call_sync(
            conexion, nombre_de_la_autoridad, ruta_de_la_autoridad, interfaz_de_la_autoridad,
            metodo, argumentos, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &e);
        if (r) g_variant_unref(r);
        if (!e) return std::nullopt;
        std::string texto = e->message;
        g_error_free(e);
        return texto;
    }

    // Any failed call reads as "no owner", so arrancar_polkitd simply keeps polling until its time
    // limit.
    bool tiene_dueno(const char* nombre) {
        GVariant* r = g_dbus_connection_call_sync(
            conexion, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "NameHasOwner", g_variant_new("(s)", nombre), G_VARIANT_TYPE("(b)"),
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        if (!r) return false;
        gboolean tiene = FALSE;
        g_variant_get(r, "(b)", &tiene);
        g_variant_unref(r);
        return tiene;
    }

    GMainContext* contexto = nullptr;
    GMainLoop* bucle = nullptr;
    GDBusConnection* conexion = nullptr;
    guint registro = 0;
    std::thread hilo;
};

// The authentication agent of the test: approves each request for the other user, or
// cancels it as a person who dismisses the prompt does.
class Agente {
  public:
    enum class Modo { aprobar, cancelar };

    // Exports polkit's authentication-agent interface on this connection and starts serving it.
    // BeginAuthentication's six inputs are action id, message, icon name, details, cookie and
    // identities.
    Agente(Conexion& c, Modo modo) : conexion_(c), modo_(modo) {
        static const char* xml =
            "<node><interface name='org.freedesktop.PolicyKit1.AuthenticationAgent'>"
            "<method name='BeginAuthentication'><arg type='s' direction='in'/>"
            "<arg type='s' direction='in'/><arg type='s' direction='in'/>"
            "<arg type='a{ss}' direction='in'/><arg type='s' direction='in'/>"
            "<arg type='a(sa{sv})' direction='in'/></method>"
            "<method name='CancelAuthentication'><arg type='s' direction='in'/></method>"
            "</interface></node>";
        datos_ = g_dbus_node_info_new_for_xml(xml, nullptr);
        // Only method calls are handled; the interface has no properties, so the get and set slots
        // stay null.
        static const GDBusInterfaceVTable tabla = {&Agente::atender, nullptr, nullptr, {}};
        // The object is registered with the connection's context pushed, so its calls are
        // dispatched on that context, which the loop thread runs once `servir` is called.
        g_main_context_push_thread_default(c.contexto);
        c.registro = g_dbus_connection_register_object(
            c.conexion, ruta_del_agente, datos_->interfaces[0], &tabla, this, nullptr, nullptr);
        g_main_context_pop_thread_default(c.contexto);
        c.servir();
    }
    // Unregisters before the Conexion goes away and zeroes `registro`, so ~Conexion does not
    // repeat it.
    ~Agente() {
        if (conexion_.registro)
            g_dbus_connection_unregister_object(conexion_.conexion, conexion_.registro);
        conexion_.registro = 0;
        g_dbus_node_info_unref(datos_);
    }

    // Registers this agent for the process `pid` of the other user.
    std::optional<std::string> registrar_para(pid_t pid) {
        // The subject is the verifier's process, so polkitd sends this agent the prompts raised by
        // that process's checks. The '@' takes the ready-made subject value built by `proceso`.
        return conexion_.llamar_a_la_autoridad(
            "RegisterAuthenticationAgent",
            g_variant_new("(@(sa{sv})ss)", proceso(pid), "es_ES.UTF-8", ruta_del_agente));
    }
    // Withdraws it, as an agent that ends does.
    std::optional<std::string> retirar_para(pid_t pid) {
        return conexion_.llamar_a_la_autoridad(
            "UnregisterAuthenticationAgent",
            g_variant_new("(@(sa{sv})s)", proceso(pid), ruta_del_agente));
    }

    std::vector<std::string> mensajes() {
        // Copies under the lock, since `atender` appends from the loop thread.
        std::lock_guard l(m_);
        return mensajes_;
    }
    // The person's next answer.
    void responder(Modo modo) { modo_ = modo; }

  private:
    // A unix-process subject keyed by pid, kernel start time and the other user's uid. The value
    // is passed straight to g_variant_new through '@'.
    static GVariant* proceso(pid_t pid) {
        GVariantBuilder b;
        g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&b, "{sv}", "pid", g_variant_new_uint32(static_cast<guint32>(pid)));
        g_variant_builder_add(&b, "{sv}", "start-time",
                              g_variant_new_uint64(inicio_del_proceso(pid)));
        g_variant_builder_add(&b, "{sv}", "uid",
                              g_variant_new_int32(static_cast<gint32>(otro_usuario)));
        return g_variant_new("(sa{sv})", "unix-process", &b);
    }

    // Runs on the connection's loop thread. CancelAuthentication and any other method get an empty
    // reply.
    static void atender(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                        const gchar* metodo, GVariant* parametros, GDBusMethodInvocation* llamada,
                        gpointer yo) {
        auto* agente = static_cast<Agente*>(yo);
        if (g_strcmp0(metodo, "BeginAuthentication") != 0) {
            g_dbus_method_invocation_return_value(llamada, nullptr);
            return;
        }
        const gchar* mensaje = nullptr;
        const gchar* cookie = nullptr;
        // Child 1 is the prompt's message and child 4 the cookie. "&s" borrows strings owned by
        // `parametros`, valid only during this call.
        g_variant_get_child(parametros, 1, "&s", &mensaje);
        g_variant_get_child(parametros, 4, "&s", &cookie);
        {
            std::lock_guard l(agente->m_);
            // Recorded before the mode is checked, so cancelled prompts are counted too (one in
            // the cancelling test).
            agente->mensajes_.emplace_back(mensaje);
        }
        if (agente->modo_ == Modo::cancelar) {
            // Answering with polkit's Cancelled error makes the check come out unauthorized, and
            // the verifier reports it as rejected.
            g_dbus_method_invocation_return_dbus_error(
                llamada, "org.freedesktop.PolicyKit1.Error.Cancelled", "cancelado");
            return;
        }
        GVariantBuilder b;
        g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
        // The identity that authenticated: the other user, by uid.
        g_variant_builder_add(&b, "{sv}", "uid", g_variant_new_uint32(otro_usuario));
        // The cookie ties this response to the pending request. It is sent before
        // BeginAuthentication returns, so polkitd has the answer when the call completes.
        auto error = agente->conexion_.llamar_a_la_autoridad(
            "AuthenticationAgentResponse2",
            g_variant_new("(us(sa{sv}))", 0u, cookie, "unix-user", &b));
        EXPECT_EQ(error, std::nullopt);
        g_dbus_method_invocation_return_value(llamada, nullptr);
    }

    Conexion& conexion_;
    // Atomic because `responder` writes it on the test thread while `atender` reads it on the loop
    // thread.
    std::atomic<Modo> modo_;
    GDBusNodeInfo* datos_ = nullptr;
    std::mutex m_;
    std::vector<std::string> mensajes_;
};

// Once per test process: a private mount namespace in which polkitd's action folder holds the
// machine's actions and the program's own.
bool preparar_acciones(const fs::path& carpeta, std::string& motivo) {
    // The namespace applies to the whole test process and to polkitd started later. Making /
    // recursively private stops the bind mount below from propagating to the machine's namespace.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        motivo =
            std::string("no se pudo crear un espacio de montaje privado: ") + std::strerror(errno);
        return false;
    }
    const fs::path acciones = carpeta / "acciones";
    fs::create_directories(acciones);
    // The machine's actions are copied too, so polkitd still knows them once the folder is
    // covered.
    for (const auto& f : fs::directory_iterator(acciones_del_sistema))
        fs::copy_file(f.path(), acciones / f.path().filename());
    fs::copy_file(QUENLORA_POLITICA, acciones / fs::path(QUENLORA_POLITICA).filename());
    // Covers the system actions folder with the copy for this namespace only; TearDownTestSuite
    // unmounts it.
    if (::mount(acciones.c_str(), acciones_del_sistema, nullptr, MS_BIND, nullptr) != 0) {
        motivo = std::string("no se pudo montar la carpeta de acciones: ") + std::strerror(errno);
        return false;
    }
    return true;
}

class PolkitReal : public ::testing::Test {
  protected:
    // Runs once, because unshare changes the process for good. A failure is not an error: it
    // leaves `preparado_` false and the reason in `motivo_`, and SetUp skips every test with it.
    static void SetUpTestSuite() {
        if (::geteuid() != 0) {
            motivo_ = "hace falta ser root para arrancar polkitd en un bus privado y verificar "
                      "como otro usuario";
            return;
        }
        if (::access("/usr/lib/polkit-1/polkitd", X_OK) != 0) {
            motivo_ = "polkitd no está instalado (paquete polkitd)";
            return;
        }
        char plantilla[] = "/tmp/quenlora-polkit-XXXXXX";
        carpeta_ = ::mkdtemp(plantilla);
        ::chmod(carpeta_.c_str(), 0755);
        preparado_ = preparar_acciones(carpeta_, motivo_);
    }
    static void TearDownTestSuite() {
        if (!carpeta_.empty()) {
            ::umount(acciones_del_sistema);
            std::error_code e;
            fs::remove_all(carpeta_, e);
        }
    }

    // Each test gets a new bus and connection, but polkitd starts only where the test calls
    // arrancar_polkitd. The static counter gives folders bus-1, bus-2 and so on, so buses never
    // share a socket path.
    void SetUp() override {
        if (!preparado_) GTEST_SKIP() << motivo_;
        static int n = 0;
        bus_ = std::make_unique<BusPrivado>(carpeta_ / ("bus-" + std::to_string(++n)));
        ASSERT_FALSE(bus_->direccion.empty());
        conexion_ = std::make_unique<Conexion>(bus_->direccion);
    }

    void arrancar_polkitd() {
        polkitd_ = Proceso::lanzar({"/usr/lib/polkit-1/polkitd", "--no-debug"},
                                   entorno_con_bus(bus_->direccion));
        // Polls every 10 ms until polkitd owns the authority's name. On timeout the assertion
        // returns from this helper only; the test continues and fails.
        const auto tope = std::chrono::steady_clock::now() + limite;
        while (!conexion_->tiene_dueno(nombre_de_la_autoridad)) {
            ASSERT_LT(std::chrono::steady_clock::now(), tope) << "polkitd no llegó al bus";
            std::this_thread::sleep_for(10ms);
        }
    }

    std::unique_ptr<Proceso> verificador() {
        // Started on the private bus, with the other user's uid as its argument.
        return Proceso::lanzar({QUENLORA_VERIFICADOR_POLKIT, std::to_string(otro_usuario)},
                               entorno_con_bus(bus_->direccion));
    }

    static inline fs::path carpeta_;
    static inline bool preparado_ = false;
    static inline std::string motivo_;
    std::unique_ptr<BusPrivado> bus_;
    std::unique_ptr<Conexion> conexion_;
    std::unique_ptr<Proceso> polkitd_;
};

TEST_F(PolkitReal, ElAgenteQueApruebaVerificaConElMensajeDeLaAccion) {
    arrancar_polkitd();
    Agente agente(*conexion_, Agente::Modo::aprobar);
    auto v = verificador();
    // The agent must be registered before the first question, or "disponible" would find none.
    ASSERT_EQ(agente.registrar_para(v->pid), std::nullopt);
    EXPECT_EQ(v->preguntar("disponible"), "Disponible");
    EXPECT_EQ(v->preguntar("verificar"), "Verificada");
    // Never kept: the next verification prompts again.
    EXPECT_EQ(v->preguntar("verificar"), "Verificada");
    const auto mensajes = agente.mensajes();
    // Two verifications give two prompts, showing the availability check never prompts.
    ASSERT_EQ(mensajes.size(), 2u);
    EXPECT_TRUE(mensajes[0].starts_with("Quenlora necesita comprobar que eres tú")) << mensajes[0];
}

TEST_F(PolkitReal, ElAgenteQueCancelaRechaza) {
    arrancar_polkitd();
    Agente agente(*conexion_, Agente::Modo::cancelar);
    auto v = verificador();
    ASSERT_EQ(agente.registrar_para(v->pid), std::nullopt);
    EXPECT_EQ(v->preguntar("verificar"), "Rechazada");
    // A cancelled prompt is still counted.
    EXPECT_EQ(agente.mensajes().size(), 1u);
}

TEST_F(PolkitReal, SinAgenteNoHayVerificacionNiSeDaPorDisponible) {
    arrancar_polkitd();
    auto v = verificador();
    EXPECT_EQ(v->preguntar("disponible"), "Ausente");
    EXPECT_EQ(v->preguntar("verificar"), "NoDisponible");
    // Checking left nothing registered behind: an agent that comes later takes the process,
    // is found, and prompts.
    Agente agente(*conexion_, Agente::Modo::aprobar);
    // The same verifier process, already checked without an agent, can still be registered for.
    ASSERT_EQ(agente.registrar_para(v->pid), std::nullopt);
    EXPECT_EQ(v->preguntar("disponible"), "Disponible");
    EXPECT_EQ(v->preguntar("verificar"), "Verificada");
}

TEST_F(PolkitReal, UnAgenteQueSeFueDejaDeEstarDisponible) {
    arrancar_polkitd();
    Agente agente(*conexion_, Agente::Modo::aprobar);
    auto v = verificador();
    ASSERT_EQ(agente.registrar_para(v->pid), std::nullopt);
    EXPECT_EQ(v->preguntar("disponible"), "Disponible");
    // After the withdrawal, the same process has no agent again.
    ASSERT_EQ(agente.retirar_para(v->pid), std::nullopt);
    EXPECT_EQ(v->preguntar("disponible"), "Ausente");
    EXPECT_EQ(v->preguntar("verificar"), "NoDisponible");
    // Only "disponible" was asked while the agent was registered, so no prompt was shown.
    EXPECT_TRUE(agente.mensajes().empty());
}

TEST_F(PolkitReal, SinPolkitdNoHayVerificacionYSeSabeQueNoLaHay) {
    // With no polkitd, nobody owns the authority's name on this bus.
    auto v = verificador();
    EXPECT_EQ(v->preguntar("disponible"), "Ausente");
    EXPECT_EQ(v->preguntar("verificar"), "NoDisponible");
}

// The program's commands, with this verifier, as the lock screen and the settings call them.
constexpr const char* activar_modo_tpv = R"(orden modo_tpv_fijar {"activar":true})";
constexpr const char* desactivar_modo_tpv = R"(orden modo_tpv_fijar {"activar":false})";
constexpr const char* sesion_actual = "orden sesion_actual {}";
constexpr const char* desbloquear = R"(orden desbloquear {"mensaje":"m"})";
// Only the start of an error reply; results are matched with starts_with, and value_or("") turns a
// missing reply into a failed match.
const std::string bloqueada = R"(error {"kind":"bloqueada")";
const std::string sin_verificacion = R"(error {"kind":"sin_verificacion")";

// A stored session behind a lock switched on earlier, after a verification.
void con_el_bloqueo_puesto(Proceso& v) {
    // ASSERT in this helper returns only from it; the caller's later checks still run.
    ASSERT_EQ(v.preguntar("guardar bloqueo-al-abrir 1"), "ok");
    ASSERT_EQ(v.preguntar("guardar panel-refresh refresco-1"), "ok");
}

TEST_F(PolkitReal, SinAgenteNiPolkitdElModoTpvNoSeActivaYElBloqueoSigueCerrado) {
    // The first round starts polkitd, and resetting `polkitd_` at the end leaves the second round
    // on the same bus with no authority at all.
    for (const bool con_polkitd : {true, false}) {
        SCOPED_TRACE(con_polkitd ? "polkitd sin agente" : "sin polkitd");
        if (con_polkitd) arrancar_polkitd();
        auto v = verificador();
        EXPECT_TRUE(v->preguntar(activar_modo_tpv).value_or("").starts_with(sin_verificacion));
        EXPECT_EQ(v->preguntar("modo_tpv"), "false");

        con_el_bloqueo_puesto(*v);
        EXPECT_TRUE(v->preguntar(sesion_actual).value_or("").starts_with(bloqueada));
        EXPECT_TRUE(v->preguntar(desbloquear).value_or("").starts_with(sin_verificacion));
        EXPECT_TRUE(v->preguntar(sesion_actual).value_or("").starts_with(bloqueada));
        EXPECT_EQ(v->preguntar("orden bloqueo_estado {}"),
                  R"(ok {"disponible":false,"activo":true})");
        polkitd_.reset();
    }
}

TEST_F(PolkitReal, ConAgenteElModoTpvSeActivaSinAvisoYSoloSeSaleConElAvisoAprobado) {
    arrancar_polkitd();
    // Starts in cancelling mode to show that switching the mode on raises no prompt at all.
    Agente agente(*conexion_, Agente::Modo::cancelar);
    auto v = verificador();
    ASSERT_EQ(agente.registrar_para(v->pid), std::nullopt);
    EXPECT_EQ(v->preguntar(activar_modo_tpv), "ok null");
    EXPECT_EQ(v->preguntar("modo_tpv"), "true");
    EXPECT_TRUE(agente.mensajes().empty());

    EXPECT_TRUE(
        v->preguntar(desactivar_modo_tpv).value_or("").starts_with(R"(error {"kind":"cancelado")"));
    EXPECT_EQ(v->preguntar("modo_tpv"), "true");
    agente.responder(Agente::Modo::aprobar);
    EXPECT_EQ(v->preguntar(desactivar_modo_tpv), "ok null");
    EXPECT_EQ(v->preguntar("modo_tpv"), "false");
    // Only the two switch-off attempts prompted.
    EXPECT_EQ(agente.mensajes().size(), 2u);

    // The lock opens only after an approved prompt (the renewal that follows has no panel).
    con_el_bloqueo_puesto(*v);
    EXPECT_TRUE(v->preguntar(sesion_actual).value_or("").starts_with(bloqueada));
    const auto abierta = v->preguntar(desbloquear).value_or("");
    EXPECT_FALSE(abierta.starts_with(bloqueada) || abierta.starts_with(sin_verificacion))
        << abierta;
    EXPECT_FALSE(v->preguntar(sesion_actual).value_or("").starts_with(bloqueada));
    // The unlock added exactly one prompt.
    EXPECT_EQ(agente.mensajes().size(), 3u);
}

TEST_F(PolkitReal, UnAgenteQueSeRegistraMientrasElProgramaArrancaNoEsRechazado) {
    // The desktop's agent may register at any moment, the program's start among them: the
    // start asks only whether register mode is on, and the session, never for an agent.
    arrancar_polkitd();
    Agente agente(*conexion_, Agente::Modo::aprobar);
    auto v = verificador();
    con_el_bloqueo_puesto(*v);
    // `rechazos` is written only by the `escritorio` thread and read after join.
    std::atomic<bool> seguir{true};
    std::atomic<int> registros{0};
    std::vector<std::string> rechazos;
    std::thread escritorio([&] {
        while (seguir.load()) {
            if (auto e = agente.registrar_para(v->pid)) {
                rechazos.push_back(*e);
                continue;
            }
            ++registros;
            if (auto e = agente.retirar_para(v->pid)) rechazos.push_back(*e);
        }
    });
    // At least 200 rounds, and more until the desktop thread has registered 200 times; the 100000
    // cap stops a thread that never registers.
    for (int vuelta = 0; vuelta < 200 || registros.load() < 200; ++vuelta) {
        ASSERT_LT(vuelta, 100000) << "el agente no llegó a registrarse";
        // With availability not asked, the reply stays inactive and unavailable however the
        // registration races.
        EXPECT_EQ(v->preguntar(R"(orden modo_tpv_estado {"conDisponibilidad":false})"),
                  R"(ok {"activo":false,"disponible":false})");
        EXPECT_TRUE(v->preguntar(sesion_actual).value_or("").starts_with(bloqueada));
    }
    seguir.store(false);
    escritorio.join();
    // Every registration and withdrawal succeeded, so the verifier's start-up never took or
    // blocked the process's agent.
    EXPECT_EQ(rechazos, std::vector<std::string>{});
    EXPECT_TRUE(agente.mensajes().empty());
}

} // namespace
} // namespace quenlora

// The shell on a real display: GTK windows, WebKit web views on the internal scheme, the
// command bridge and the single instance, each test a whole start-up of the program. Run on a
// private X server and D-Bus session bus (tests/con-pantalla.sh), where no tray host exists.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <sstream>
#include <thread>
#include <unordered_set>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "apoyo/carpeta_temporal.hpp"
#include "contexto/configuracion.hpp"
#include "nucleo/archivo.hpp"
#include "nucleo/lib.hpp"
#include "plataforma/linux/esquema_interno.hpp"
#include "plataforma/linux/mensajes_del_puente.hpp"
#include "plataforma/linux/shell_gtk.hpp"

// Each test drives a whole start-up through Usuario::arrancar, which builds a ShellGtk over a
// resource table, swaps in a script that plays the person on a runtime worker, and answers the
// exit code, expecting an empty error stream. Scripts touch GTK and WebKit state only through
// en_hilo_principal_y_esperar, poll with esperar_que up to limite, and end the program with
// app.salir or by closing its window. Results from inside pages come back through the program's
// log, read with Usuario::registro. Usuario keeps each test under its own home and runtime folder,
// and otro_arranque spawns the real executable with that environment to reach the running
// instance. Vigilante plays a tray watcher on its own GLib thread so the tray test can drive the
// item and its menu over D-Bus.
extern char** environ;

namespace quenlora::recursos {
// Declared here without a header; tabla_de_la_interfaz serves the real interface and
// tabla_de_paginas the pages these tests log from.
const Tabla& tabla_de_la_interfaz();
const Tabla& tabla_de_paginas();
} // namespace quenlora::recursos

namespace quenlora {
namespace {

using escritorio::AplicacionGtk;
using namespace std::chrono_literals;

// Upper bound for anything a test waits for; reached only when something is broken.
constexpr auto limite = 30s;

// Checks the condition, then sleeps 20 ms between checks until it holds or limite passes,
// answering false on time-out; several tests ignore that answer and let their later EXPECTs report
// what never happened.
bool esperar_que(const std::function<bool()>& condicion) {
    const auto fin = std::chrono::steady_clock::now() + limite;
    while (!condicion()) {
        if (std::chrono::steady_clock::now() > fin) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// Reads the view's document title on the main thread, since GTK widgets belong to it; answers an
// empty string when the view does not exist or has no title yet, so callers can keep polling.
std::string titulo_de(AplicacionGtk& app, const std::string& vista) {
    return en_hilo_principal_y_esperar(app, [&] {
        auto v = app.vista_gtk(vista);
        const char* t = v ? webkit_web_view_get_title(v->widget()) : nullptr;
        return std::string(t != nullptr ? t : "");
    });
}

// One user of the program: a home of its own (XDG folders below it) and a private runtime
// folder for the single-instance socket.
class Usuario {
  public:
    // The runtime folder is made owner-only (0700), as XDG_RUNTIME_DIR requires; only HOME and
    // XDG_RUNTIME_DIR are set, so the program's folders derive from this temporary home.
    Usuario() {
        ejecucion_ = carpeta_.ruta() / "ejecucion";
        std::filesystem::create_directory(ejecucion_);
        ::chmod(ejecucion_.c_str(), 0700);
        variables_ = {{"HOME", carpeta_.ruta().string()}, {"XDG_RUNTIME_DIR", ejecucion_.string()}};
    }

    // The lookup holds its own copy of the variables, so it stays valid after this Usuario is
    // gone; a name not set answers nullopt rather than falling back to the real process
    // environment.
    Entorno entorno() const {
        return [variables = variables_](std::string_view n) -> std::optional<std::string> {
            if (auto it = variables.find(std::string(n)); it != variables.end()) return it->second;
            return std::nullopt;
        };
    }
    Carpetas carpetas() const { return carpetas_de_la_app(entorno()); }
    const std::filesystem::path& home() const { return carpeta_.ruta(); }

    std::string registro() const {
        // Dereferences the optional logs folder; while the log file does not exist yet the answer
        // is an empty string, so polling callers just find no match.
        auto texto = archivo::leer(*carpetas().registros / "quenlora.log");
        return texto ? *texto : "";
    }

    // Starts the program as its executable does, on this thread. `guion` runs on a runtime
    // worker once the set-up step is done, and plays the person; links handed over by later
    // starts go to `al_recibir_enlaces`. Answers the exit code.
    int arrancar(const recursos::Tabla& tabla, std::function<void(AplicacionGtk&)> guion,
                 std::function<void(const Json&)> al_recibir_enlaces = {}) {
        // The shell gets this user's environment function, so the program sees only this home and
        // runtime folder.
        escritorio::ShellGtk shell({&tabla, {"quenlora"}, home().string(), entorno()});
        ServiciosDeArranque servicios = servicios_del_programa();
        // The mail-watching service is replaced by the script, which is how the script comes to
        // run on a runtime worker after set-up; dormir answering true is taken to mean the program
        // never exited, which fails the test and forces exit code 99.
        servicios.vigilar_correo = [guion](Aplicacion& app) {
            guion(dynamic_cast<AplicacionGtk&>(app));
            // A script that should have ended the program and did not.
            if (app.tiempo_de_ejecucion().dormir(limite)) {
                ADD_FAILURE() << "el programa no terminó";
                app.salir(99);
            }
        };
        // The link callback may be empty, and then links handed over are dropped.
        servicios.atender_enlaces_recibidos = [al_recibir_enlaces](Aplicacion&, const Json& c) {
            if (al_recibir_enlaces) al_recibir_enlaces(c);
        };
        // Anything written to the error stream fails the test even when the exit code is right.
        std::ostringstream errores;
        const int codigo = quenlora::arrancar(shell, servicios, errores);
        EXPECT_EQ(errores.str(), "");
        return codigo;
    }

    // A later start of the real executable with these arguments, as this user; answers its
    // exit code.
    int otro_arranque(const std::vector<std::string>& argumentos) const {
        // argv[0] is also the file posix_spawn runs, and posix_spawn does not search PATH; argv
        // points into the strings of textos, which must outlive the spawn.
        std::vector<std::string> textos{QUENLORA_EJECUTABLE};
        textos.insert(textos.end(), argumentos.begin(), argumentos.end());
        std::vector<char*> argv;
        for (auto& t : textos)
            argv.push_back(t.data());
        argv.push_back(nullptr);
        // The child inherits this process's environment except HOME and XDG_RUNTIME_DIR, which are
        // replaced by this user's; the rest, such as the display and session bus addresses,
        // carries over. An entry with no '=' makes find answer npos, so the whole entry counts as
        // the name.
        std::vector<std::string> variables;
        for (char** e = environ; *e != nullptr; ++e) {
            std::string_view v(*e);
            auto nombre = std::string(v.substr(0, v.find('=')));
            if (!variables_.contains(nombre)) variables.emplace_back(v);
        }
        for (const auto& [n, v] : variables_)
            variables.push_back(n + "=" + v);
        // envp points into variables, which must stay alive until posix_spawn returns.
        std::vector<char*> envp;
        for (auto& v : variables)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        pid_t pid = 0;
        // A failed spawn answers -1, which no test expects, so it fails the exit-code check.
        if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
            return -1;
        int estado = 0;
        // waitpid blocks until the later start ends; a wait error or a death by signal also
        // answers -1, otherwise the child's exit status, 0 to 255.
        if (::waitpid(pid, &estado, 0) != pid || !WIFEXITED(estado)) return -1;
        return WEXITSTATUS(estado);
    }

  private:
    prueba::CarpetaTemporal carpeta_;
    std::filesystem::path ejecucion_;
    // Holds just HOME and XDG_RUNTIME_DIR, shared by entorno and otro_arranque so both starts see
    // the same user.
    std::map<std::string, std::string> variables_;
};

// The main window's pixels as the X server holds them.
GdkPixbuf* captura(AplicacionGtk& app) {
    // Copies the realized main window's pixels on the main thread; answers nullptr while the
    // window is missing or not yet realized, and the caller owns the new pixbuf and must unref it.
    return en_hilo_principal_y_esperar(app, [&]() -> GdkPixbuf* {
        auto v = app.ventana_gtk("main");
        GdkWindow* gdk = v ? gtk_widget_get_window(GTK_WIDGET(v->widget())) : nullptr;
        if (gdk == nullptr) return nullptr;
        return gdk_pixbuf_get_from_window(gdk, 0, 0, gdk_window_get_width(gdk),
                                          gdk_window_get_height(gdk));
    });
}

// Counts distinct RGB triples, ignoring any alpha; a pixel starts at y * rowstride + x * channels
// because rows may be padded. For a 4-channel image with rowstride 8, pixel (1, 0) starts at byte
// 4.
std::size_t colores_distintos(GdkPixbuf* imagen) {
    std::unordered_set<std::uint32_t> colores;
    const int canales = gdk_pixbuf_get_n_channels(imagen);
    const int paso = gdk_pixbuf_get_rowstride(imagen);
    const guchar* pixeles = gdk_pixbuf_read_pixels(imagen);
    for (int y = 0; y < gdk_pixbuf_get_height(imagen); ++y)
        for (int x = 0; x < gdk_pixbuf_get_width(imagen); ++x) {
            const guchar* p = pixeles + y * paso + x * canales;
            colores.insert((std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2]);
        }
    return colores.size();
}

// Checks two things in order: the frame turns dark only after the saved settings come back through
// the bridge, then the page really paints.
TEST(ShellGtk, LaInterfazLeeSusAjustesPorElPuenteYSeVeLaVentana) {
    Usuario usuario;
    // A saved dark theme: the interface asks for a dark window frame only once its
    // "ajustes_leer" has come back through the bridge.
    ASSERT_TRUE(archivo::crear_carpetas(*usuario.carpetas().configuracion));
    ASSERT_TRUE(archivo::escribir_atomico(*usuario.carpetas().configuracion / "ajustes.json",
                                          R"({"tema": "oscuro"})"));
    // Stays nullopt until the window reports a theme, so a failed wait shows as nullopt or the
    // wrong theme.
    std::optional<std::string> tema;
    std::size_t colores = 0;
    // The capture is kept in the test output folder; removing a stale file first makes the exists
    // check prove this run wrote it.
    const auto salida = std::filesystem::path(QUENLORA_SALIDA_PRUEBAS) / "ventana-principal.png";
    std::filesystem::create_directories(salida.parent_path());
    std::filesystem::remove(salida);

    const int codigo = usuario.arrancar(recursos::tabla_de_la_interfaz(), [&](AplicacionGtk& app) {
        esperar_que([&] {
            tema = en_hilo_principal_y_esperar(app, [&] {
                // The window may not exist yet early in start-up, which reads as no theme.
                auto v = app.ventana_gtk("main");
                return v ? v->tema() : std::nullopt;
            });
            return tema == "dark";
        });
        // Drawn once the page has painted more than its background.
        esperar_que([&] {
            GdkPixbuf* imagen = captura(app);
            if (imagen == nullptr) return false;
            colores = colores_distintos(imagen);
            // Each attempt overwrites the PNG, so the file holds the last capture, blank or not.
            gdk_pixbuf_save(imagen, salida.c_str(), "png", nullptr, nullptr);
            g_object_unref(imagen);
            // At least 16 distinct colors is the threshold for more than a plain background.
            return colores >= 16;
        });
        app.salir(0);
    });

    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(tema, "dark");
    EXPECT_GE(colores, 16u) << "la captura está en blanco";
    EXPECT_TRUE(std::filesystem::exists(salida));
}

// The calculator page opens in a window of its own; its attempt to save settings is refused by the
// access list, and it reports the bridge's answer in its title as "resultado:" followed by JSON.
TEST(ShellGtk, LaCalculadoraNoPuedeGuardarAjustes) {
    Usuario usuario;
    std::string titulo;
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        DescripcionVentana d;
        d.etiqueta = "calculadora";
        d.titulo = "Calculadora";
        d.pagina = "index.html?utilidad=calculadora";
        d.ancho = 320;
        d.alto = 480;
        ASSERT_TRUE(app.crear_ventana(std::move(d)).has_value());
        // The title takes the "resultado:" prefix only once the page has the bridge's answer.
        esperar_que([&] {
            titulo = titulo_de(app, "calculadora");
            return titulo.starts_with("resultado:");
        });
        app.salir(0);
    });

    EXPECT_EQ(codigo, 0);
    auto resultado =
        json::leer(std::string_view(titulo).substr(std::string_view("resultado:").size()));
    ASSERT_TRUE(resultado.has_value()) << titulo;
    // The JSON after the prefix must be exactly the refusal object, carrying the bridge's ACL
    // message.
    EXPECT_EQ(*resultado, Json({{"rechazo", "Command ajustes_guardar not allowed by ACL"}}));
}

TEST(ShellGtk, UnMarcoDeOtroOrigenNoAlcanzaElPuente) {
    // The frame tries the page object of the top document, its own, and the message handler
    // without the view's secret, and posts what it got to the page above.
    static constexpr std::string_view marco = R"(<!doctype html><meta charset="utf-8"><script>
const informe = {};
try { informe.deArriba = typeof window.top.__QUENLORA__; } catch (e) { informe.deArriba = 'inaccesible'; }
informe.propio = typeof window.__QUENLORA__;
const m = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.quenlora;
const intento = m ? m.postMessage(JSON.stringify({ secreto: '', comando: 'anotar_registro',
    argumentos: { origen: 'marco', texto: 'entro' } })) : Promise.reject('sin manejador');
intento.then((r) => { informe.llamada = r; }, (e) => { informe.llamada = 'error ' + e; })
  .finally(() => parent.postMessage(informe, '*'));
</script>)";
    Usuario usuario;
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        // Whatever URL is asked on the quenlora-prueba scheme, the answer is the frame page, which
        // gives the frame an origin other than the internal one; registration happens on the main
        // thread, where the web context lives.
        en_hilo_principal_y_esperar(app, [&] {
            escritorio::registrar_esquema(app.perfil().contexto(), "quenlora-prueba",
                                          [](std::string_view) {
                                              recursos::Respuesta r;
                                              r.cabeceras = {{"Content-Type", "text/html"}};
                                              r.cuerpo = std::string(marco);
                                              return r;
                                          });
            return true;
        });
        ASSERT_TRUE(app.vista("main")->navegar(std::string(configuracion::origen_interno) +
                                               "/con-marco-ajeno"));
        // The page is expected to log what the frame posts as "[prueba] marco" and then "[prueba]
        // fin", which ends the wait.
        esperar_que([&] { return usuario.registro().find("[prueba] fin") != std::string::npos; });
        app.salir(0);
    });

    EXPECT_EQ(codigo, 0);
    const std::string registro = usuario.registro();
    // The frame could not read the top page's object and had none of its own; the bridge logged
    // its refusal for a call from outside the main document, and the absence of a "[marco]" entry
    // shows the frame's anotar_registro never ran.
    EXPECT_NE(registro.find(R"([prueba] marco {"deArriba":"inaccesible","propio":"undefined")"),
              std::string::npos)
        << registro;
    EXPECT_NE(registro.find(std::string(escritorio::puente::texto_fuera_del_documento_principal)),
              std::string::npos)
        << registro;
    EXPECT_EQ(registro.find("[marco]"), std::string::npos) << registro;
}

// A later start with one link hands it to the running instance and exits with 0; the running one
// receives the arguments as a JSON array.
TEST(ShellGtk, OtroArranqueConUnEnlaceLoEntregaYTerminaConCero) {
    Usuario usuario;
    int codigo_del_otro = -1;
    // The link callback and the script may run on different threads, so recibidos is guarded by m.
    std::mutex m;
    std::vector<Json> recibidos;
    const int codigo = usuario.arrancar(
        recursos::tabla_de_paginas(),
        [&](AplicacionGtk& app) {
            // otro_arranque blocks until the later start exits, so by then the hand-over was sent;
            // the poll covers the time until the callback runs.
            codigo_del_otro = usuario.otro_arranque({"quenlora://abrir/crm"});
            esperar_que([&] {
                std::lock_guard l(m);
                return !recibidos.empty();
            });
            app.salir(0);
        },
        [&](const Json& carga) {
            std::lock_guard l(m);
            recibidos.push_back(carga);
        });

    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(codigo_del_otro, 0);
    EXPECT_EQ(recibidos, std::vector<Json>{Json::array({"quenlora://abrir/crm"})});
}

TEST(ShellGtk, OtroArranqueConDosArgumentosNoEntregaEnlacePeroMuestraLaVentana) {
    Usuario usuario;
    int codigo_del_otro = -1;
    // Holds either the visibility or an error text; comparing with true fails on both false and an
    // error.
    std::expected<bool, std::string> visible = false;
    std::atomic<int> recibidos = 0;
    const int codigo = usuario.arrancar(
        recursos::tabla_de_paginas(),
        [&](AplicacionGtk& app) {
            // Hidden first, so a visible window afterwards can only come from the later start.
            ASSERT_TRUE(app.ventana("main")->ocultar());
            codigo_del_otro = usuario.otro_arranque({"quenlora://abrir/crm", "otro"});
            // The running instance took the command line before the later start ended, and
            // handles it on the main thread before anything queued after it.
            en_hilo_principal_y_esperar(app, [] { return true; });
            visible = app.ventana("main")->esta_visible();
            app.salir(0);
        },
        [&](const Json&) { ++recibidos; });

    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(codigo_del_otro, 0);
    // Two arguments are not a link hand-over, so the callback must never run.
    EXPECT_EQ(recibidos, 0);
    EXPECT_EQ(visible, true);
}

// With no tray host on the private bus, closing the main window ends the program with 0; the
// script never calls salir, so the worker's wait in arrancar must see the program end.
TEST(ShellGtk, SinBandejaCerrarLaVentanaPrincipalTerminaConCero) {
    Usuario usuario;
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [](AplicacionGtk& app) {
        ASSERT_TRUE(app.ventana("main")->cerrar());
    });
    EXPECT_EQ(codigo, 0);
}

TEST(ShellGtk, UnEventoNativoLlegaALaPaginaQueLoEscucha) {
    Usuario usuario;
    std::atomic<int> propios = 0;
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        // The page logs "[prueba] lista" once it listens, so the events are emitted only after
        // that.
        esperar_que([&] { return usuario.registro().find("[prueba] lista") != std::string::npos; });
        // A native listener on the same name; propios ending at 1 shows emitir reaches native
        // listeners of the matching name once.
        app.escuchar("prueba-evento", [&](const Json&) { ++propios; });
        // "otro-evento" goes first; the page must still log the prueba-evento payload with its
        // non-ASCII text intact.
        ASSERT_TRUE(app.emitir("otro-evento", Json({{"n", 0}})));
        ASSERT_TRUE(app.emitir("prueba-evento", Json({{"n", 1}, {"texto", "añil"}})));
        esperar_que(
            [&] { return usuario.registro().find("[prueba] evento") != std::string::npos; });
        app.salir(0);
    });

    EXPECT_EQ(codigo, 0);
    EXPECT_NE(usuario.registro().find(R"([prueba] evento {"n":1,"texto":"añil"})"),
              std::string::npos)
        << usuario.registro();
    EXPECT_EQ(propios, 1);
}

// A StatusNotifierWatcher with one host registered, as a desktop's tray offers it, on a
// connection and a thread of its own.
class Vigilante {
  public:
    // Starts the serving thread and blocks until the watcher object is registered and its name
    // requested, so the program started afterwards finds a watcher.
    Vigilante() {
        hilo_ = std::thread([this] { servir(); });
        std::unique_lock l(m_);
        cv_.wait(l, [&] { return listo_; });
    }
    // Quitting the loop lets servir close the connection and free its GLib objects on its own
    // thread before join returns.
    ~Vigilante() {
        g_main_loop_quit(bucle_);
        hilo_.join();
    }

    // The bus name under which the program registered its item.
    std::string registrado() {
        std::unique_lock l(m_);
        // Waits up to limite for RegisterStatusNotifierItem and answers an empty string on
        // time-out.
        cv_.wait_for(l, limite, [&] { return !registrado_.empty(); });
        return registrado_;
    }

    GVariant* llamar(const std::string& destino, const char* ruta, const char* interfaz,
                     const char* metodo, GVariant* argumentos) {
        // Synchronous call on the watcher's own connection with a 5000 ms timeout; answers nullptr
        // on any error, and the caller owns the reply.
        return g_dbus_connection_call_sync(bus_, destino.c_str(), ruta, interfaz, metodo,
                                           argumentos, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
                                           nullptr, nullptr);
    }

  private:
    void servir() {
        // A private main context pushed as thread default makes the watcher's method calls
        // dispatch on this thread's loop, not on the program's GTK loop.
        GMainContext* contexto = g_main_context_new();
        g_main_context_push_thread_default(contexto);
        bucle_ = g_main_loop_new(contexto, FALSE);
        // A connection of its own makes the watcher a separate bus client from the program, which
        // runs in this same process.
        bus_ = g_dbus_connection_new_for_address_sync(
            g_getenv("DBUS_SESSION_BUS_ADDRESS"),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        GDBusNodeInfo* nodo = g_dbus_node_info_new_for_xml(
            R"(<node><interface name="org.kde.StatusNotifierWatcher">
                 <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
                 <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
               </interface></node>)",
            nullptr);
        static const GDBusInterfaceVTable funciones = {
            +[](GDBusConnection*, const char*, const char*, const char*, const char*,
                GVariant* argumentos, GDBusMethodInvocation* invocacion, void* yo) {
                // "(&s)" borrows the string from the variant, so it is copied into registrado_
                // before the call returns.
                const char* servicio = nullptr;
                g_variant_get(argumentos, "(&s)", &servicio);
                auto* v = static_cast<Vigilante*>(yo);
                {
                    std::lock_guard l(v->m_);
                    v->registrado_ = servicio;
                }
                v->cv_.notify_all();
                // A null value answers the call with an empty reply.
                g_dbus_method_invocation_return_value(invocacion, nullptr);
            },
            +[](GDBusConnection*, const char*, const char*, const char*, const char*, GError**,
                void*) -> GVariant* { return g_variant_new_boolean(TRUE); },
            nullptr,
            {}};
        // interfaces[0] is the only interface in the XML; registration keeps its own reference, so
        // the node info can be released right after.
        g_dbus_connection_register_object(bus_, "/StatusNotifierWatcher", nodo->interfaces[0],
                                          &funciones, this, nullptr, nullptr);
        g_dbus_node_info_unref(nodo);
        GVariant* r =
            llamar("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                   "RequestName", g_variant_new("(su)", "org.kde.StatusNotifierWatcher", 4u));
        // The reply is dropped; if the name was not obtained, the program finds no watcher and the
        // test fails at registrado.
        if (r != nullptr) g_variant_unref(r);
        {
            std::lock_guard l(m_);
            listo_ = true;
        }
        cv_.notify_all();
        // Runs until the destructor quits it; clean-up then happens on this thread.
        g_main_loop_run(bucle_);
        g_dbus_connection_close_sync(bus_, nullptr, nullptr);
        g_object_unref(bus_);
        g_main_loop_unref(bucle_);
        g_main_context_pop_thread_default(contexto);
        g_main_context_unref(contexto);
    }

    std::thread hilo_;
    GMainLoop* bucle_ = nullptr;
    GDBusConnection* bus_ = nullptr;
    std::mutex m_;
    std::condition_variable cv_;
    bool listo_ = false;
    std::string registrado_;
};

// The id of the tray menu item with this text, from the menu's layout.
std::optional<int> elemento_del_menu(GVariant* disposicion, std::string_view texto) {
    // A GetLayout reply is (revision, (id, properties, children)); child 1 is the root item and
    // its child 2 the children, each wrapped in a variant. Only top-level items are searched, and
    // the loop stops at the first match.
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

TEST(ShellGtk, ConBandejaUnClicMuestraLaVentanaCerrarLaOcultaYSalirTermina) {
    Vigilante vigilante;
    Usuario usuario;
    // Each starts opposite to its expected value, so nothing passes unless the step ran.
    std::expected<bool, std::string> tras_clic = false, tras_cerrar = true;
    std::optional<int> salir;
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        const std::string item = vigilante.registrado();
        ASSERT_FALSE(item.empty());
        auto principal = app.ventana("main");
        ASSERT_TRUE(principal->ocultar());
        GVariant* r = vigilante.llamar(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                                       "Activate", g_variant_new("(ii)", 0, 0));
        ASSERT_NE(r, nullptr);
        g_variant_unref(r);
        // Lets work queued on the main thread run before visibility is read.
        en_hilo_principal_y_esperar(app, [] { return true; });
        tras_clic = principal->esta_visible();

        // With a tray and no settings file, a close hides the window.
        ASSERT_TRUE(principal->cerrar());
        tras_cerrar = principal->esta_visible();

        GVariant* disposicion =
            vigilante.llamar(item, "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                             g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
        ASSERT_NE(disposicion, nullptr);
        salir = elemento_del_menu(disposicion, "Salir de Quenlora");
        g_variant_unref(disposicion);
        ASSERT_TRUE(salir.has_value());
        // Clicking the quit item ends the program; the reply is not checked, and a missing one is
        // tolerated.
        r = vigilante.llamar(
            item, "/MenuBar", "com.canonical.dbusmenu", "Event",
            g_variant_new("(isvu)", *salir, "clicked", g_variant_new_int32(0), 0u));
        if (r != nullptr) g_variant_unref(r);
    });

    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(tras_clic, true);
    EXPECT_EQ(tras_cerrar, false);
    EXPECT_TRUE(salir.has_value());
}

} // namespace
} // namespace quenlora

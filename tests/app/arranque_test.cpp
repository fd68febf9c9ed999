/*
 * Tests the program's start-up against an in-memory shell. Most cases run arrancar on a thread of
 * their own through Arranque and wait until the shell reports the application prepared. They then
 * check what the start-up registered, created or handed over, ask the application to quit, and
 * check the exit code and the error text. Other cases call the second-launch handler, the
 * in-memory single-instance registry and the initial states directly.
 */
#include "app/arranque.hpp"

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <typeindex>

#include <gtest/gtest.h>

#include "acceso/enlaces_estado.hpp"
#include "acceso/reentrada_estado.hpp"
#include "acceso/sesion.hpp"
#include "acceso/sesion_estado.hpp"
#include "apoyo/app_en_memoria.hpp"
#include "apoyo/carpeta_temporal.hpp"
#include "base/archivo.hpp"
#include "base/hilo.hpp"
#include "caja/ajustes_caja.hpp"
#include "caja/comandos_caja.hpp"
#include "espacio/catalogo.hpp"
#include "espacio/correo_estado.hpp"
#include "espacio/descargas_estado.hpp"
#include "espacio/navegacion.hpp"
#include "espacio/portapapeles.hpp"
#include "espacio/productos_estado.hpp"
#include "plataforma/memoria/instancia.hpp"
#include "plataforma/memoria/shell.hpp"

namespace quenlora {
namespace {

using memoria::AplicacionEnMemoria;
using memoria::ShellEnMemoria;

// Runs the whole start-up on a thread of its own, as the process's main thread would.
struct Arranque {
    // Declared before shell, whose folders come from it. Members are destroyed in reverse order,
    // so the folder is removed last, after the thread has been joined in the destructor body.
    prueba::CarpetaTemporal carpeta;
    ShellEnMemoria shell{carpeta.carpetas()};
    ServiciosDeArranque servicios;
    std::ostringstream errores;
    std::promise<int> codigo;
    std::thread hilo;

    // The test's translation tables, so a tray text shows which language was chosen.
    Arranque() { servicios.tablas = prueba::tablas_de_prueba(); }
    void empezar() {
        hilo = std::thread([this] {
            // The promise gets arrancar's return code before the shell is told the run is over.
            codigo.set_value(arrancar(shell, servicios, errores));
            shell.terminado();
        });
    }
    // obtener aborts the binary if no code arrives within prueba::limite. Otherwise the thread has
    // set its value and is then joined.
    int terminar() {
        auto f = codigo.get_future();
        int c = prueba::obtener(f);
        hilo.join();
        return c;
    }
    // Joins when a test stopped before calling terminar, for example at a failed ASSERT, so no
    // joinable thread is destroyed.
    ~Arranque() {
        if (hilo.joinable()) hilo.join();
    }
};

// Two orders are checked: the twelve states the shell saw when it was built, and the application's
// order after preparation, which is that list plus Monitor. The hook records whether Monitor was
// already registered when the mail watch began.
TEST(Arranque, LosEstadosSeRegistranEnSuOrden) {
    Arranque a;
    std::promise<bool> monitor_al_empezar;
    a.servicios.vigilar_correo = [&](Aplicacion& app) {
        monitor_al_empezar.set_value(app.estado<Monitor>() != nullptr);
    };
    a.empezar();
    AplicacionEnMemoria* app = a.shell.esperar_preparada();
    ASSERT_TRUE(app);

    const std::vector<std::type_index> iniciales = {typeid(Sesion),
                                                    typeid(Productos),
                                                    typeid(Pendiente),
                                                    typeid(AvisoDeSesion),
                                                    typeid(HashPendiente),
                                                    typeid(Descargas),
                                                    typeid(CacheDelPortapapeles),
                                                    typeid(CerrojoCaja),
                                                    typeid(TurnosDeImpresora),
                                                    typeid(ReentradasRecientes),
                                                    typeid(AperturasRecientes),
                                                    typeid(ListasPublicas)};
    EXPECT_EQ(a.shell.estados_al_construir(), iniciales);
    auto con_monitor = iniciales;
    con_monitor.push_back(typeid(Monitor));
    EXPECT_EQ(app->estados().orden(), con_monitor);
    auto f = monitor_al_empezar.get_future();
    EXPECT_TRUE(prueba::obtener(f));

    // Choosing the tray's "salir" entry ends the run with code 0 and nothing on the error stream.
    app->bandeja_en_memoria().elegir("salir");
    EXPECT_EQ(a.terminar(), 0);
    EXPECT_EQ(a.errores.str(), "");
}

TEST(Arranque, ElCorreoVigilaEnSuPropioHiloYSuExcepcionNoSePierde) {
    Arranque a;
    std::promise<std::string> hilo;
    a.servicios.vigilar_correo = [&](Aplicacion&) {
        // pthread_getname_np needs room for 16 bytes, the longest name a thread can have on Linux.
        char nombre[16] = {};
        ::pthread_getname_np(::pthread_self(), nombre, sizeof nombre);
        hilo.set_value(nombre);
        throw std::runtime_error("respuesta ilegible");
    };
    a.empezar();
    AplicacionEnMemoria* app = a.shell.esperar_preparada();
    ASSERT_TRUE(app);
    auto f = hilo.get_future();
    EXPECT_EQ(prueba::obtener(f), "correo");
    // The exception is recorded some time after the throw, so this polls up to the shared bound.
    // On a time-out, the EXPECT below reports the failure.
    const auto tope = std::chrono::steady_clock::now() + prueba::limite;
    while (app->fallos_de_tareas().empty() && std::chrono::steady_clock::now() < tope)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The recorded text is the thread's name, ": ", then the exception's message.
    EXPECT_EQ(app->fallos_de_tareas(), std::vector<std::string>{"correo: respuesta ilegible"});
    // The loop never held a worker of the pool.
    EXPECT_EQ(app->tiempo_de_ejecucion().tareas().hilos(), 0u);
    app->salir(0);
    EXPECT_EQ(a.terminar(), 0);
}

TEST(Arranque, ElContextoSeConstruyeEnSuPropioHiloDe8MiB) {
    Arranque a;
    a.empezar();
    AplicacionEnMemoria* app = a.shell.esperar_preparada();
    ASSERT_TRUE(app);
    EXPECT_TRUE(a.shell.contexto_en_otro_hilo());
    EXPECT_EQ(a.shell.hilo_del_contexto(), "contexto");
    EXPECT_GE(a.shell.pila_del_contexto(), pila_de_8_mib);
    app->salir(0);
    EXPECT_EQ(a.terminar(), 0);
}

// The languages are set before preparation. With "ca-ES" first, the tray's first entry comes from
// the ca table, so the region suffix does not stop that table being chosen.
TEST(Arranque, LaPreparacionDejaBandejaCierreMonitorYEnlaces) {
    Arranque a;
    std::vector<Json> enlaces;
    a.servicios.atender_enlaces_recibidos = [&](Aplicacion&, const Json& carga) {
        enlaces.push_back(carga);
    };
    a.shell.antes_de_preparar = [](AplicacionEnMemoria& app) {
        app.sistema_en_memoria().fijar_idiomas({"ca-ES", "en"});
    };
    a.empezar();
    AplicacionEnMemoria* app = a.shell.esperar_preparada();
    ASSERT_TRUE(app);
    auto bandeja = app->bandeja_en_memoria().creada();
    ASSERT_TRUE(bandeja);
    EXPECT_EQ(bandeja->menu[0].texto, "Obre Quenlora");

    // With a tray and no settings file, a close hides the main window.
    EXPECT_TRUE(app->ventana_en_memoria("main")->pedir_cierre());
    EXPECT_FALSE(app->ventana_en_memoria("main")->visible());

    // A second launch carrying a link: the hook receives it as a one-element array, and the hidden
    // main window is shown and focused.
    a.shell.segunda_instancia({"quenlora", "quenlora://abrir/crm"}, "/tmp");
    EXPECT_EQ(enlaces, std::vector<Json>{Json::array({"quenlora://abrir/crm"})});
    EXPECT_TRUE(app->ventana_en_memoria("main")->visible());
    EXPECT_TRUE(app->ventana_en_memoria("main")->enfocada());

    app->salir(0);
    EXPECT_EQ(a.terminar(), 0);
}

// A name of the form base.tmp-PID-N, whose PID belongs to an ended process, is removed in both the
// configuration and the log folders. The name is kept when the PID is this process's own, when the
// "-N" part is missing, when there is text before the PID, or when the base is empty. Plain files
// are kept.
TEST(Arranque, LosTemporalesDeUnaEscrituraInterrumpidaSeQuitanAlArrancar) {
    Arranque a;
    // The id of a process that has ended.
    const pid_t muerto = ::fork();
    if (muerto == 0) ::_exit(0);
    ::waitpid(muerto, nullptr, 0);
    const auto config = *a.carpeta.carpetas().configuracion;
    const auto registros = *a.carpeta.carpetas().registros;
    const std::string vivo = std::to_string(::getpid()), fin = std::to_string(muerto);
    struct Caso {
        std::filesystem::path ruta;
        bool queda;
    };
    const std::vector<Caso> casos = {
        {config / ("ajustes.json.tmp-" + fin + "-0"), false},
        {config / ("ultimo-producto.tmp-" + fin + "-12"), false},
        {registros / ("quenlora.log.tmp-" + fin + "-1"), false},
        {config / ("caja.json.tmp-" + vivo + "-3"), true},
        {config / "ajustes.json", true},
        {config / ("notas.tmp-" + fin), true},
        {config / ("notas.tmp-x" + fin + "-1"), true},
        {config / (".tmp-" + fin + "-1"), true},
    };
    for (const auto& c : casos) {
        ASSERT_TRUE(archivo::crear_carpetas(c.ruta.parent_path()));
        // The content is irrelevant; only the names are checked.
        ASSERT_TRUE(archivo::escribir_atomico(c.ruta, "{"));
    }
    a.empezar();
    AplicacionEnMemoria* app = a.shell.esperar_preparada();
    ASSERT_TRUE(app);
    for (const auto& c : casos)
        EXPECT_EQ(std::filesystem::exists(c.ruta), c.queda) << c.ruta.filename();
    app->salir(0);
    EXPECT_EQ(a.terminar(), 0);
}

TEST(Arranque, UnEnlaceDeOtroArranqueLlegaAlEnlacePendiente) {
    Arranque a;
    a.servicios.atender_enlaces_recibidos = servicios_del_programa().atender_enlaces_recibidos;
    a.empezar();
    AplicacionEnMemoria* app = a.shell.esperar_preparada();
    ASSERT_TRUE(app);
    app->ventana_en_memoria("main")->fijar_estado(false, true, false);

    // The blanks around the link are trimmed, and %2F decodes, so ruta becomes "/clientes".
    // Exactly one "abrir-producto" emission carries the link.
    a.shell.segunda_instancia({"quenlora", " quenlora://abrir/crm?ruta=%2Fclientes\n"}, "/tmp");
    const Json enlace = Json::parse(R"({"clave":"crm","ruta":"/clientes"})");
    ASSERT_EQ(app->emisiones().size(), 1u);
    EXPECT_EQ(app->emisiones()[0].evento, "abrir-producto");
    EXPECT_EQ(app->emisiones()[0].carga, enlace);
    EXPECT_TRUE(app->ventana_en_memoria("main")->enfocada());
    // Reading the pending link consumes it: the second call answers null.
    EXPECT_EQ(prueba::invocar(*app, "enlace_pendiente"), Resultado(enlace));
    EXPECT_EQ(prueba::invocar(*app, "enlace_pendiente"), Resultado(Json(nullptr)));

    app->salir(0);
    EXPECT_EQ(a.terminar(), 0);
}

// Only a lone link as the program's single argument is left pending. A flag after it, or the key
// in upper case, leaves nothing pending.
TEST(Arranque, ElEnlaceConElQueArrancaElProgramaQuedaComoEnlacePendiente) {
    const Json enlace = Json::parse(R"({"clave":"crm","ruta":"/clientes"})");
    const struct {
        std::vector<std::string> argumentos;
        Json pendiente;
    } casos[] = {
        {{"quenlora", " quenlora://abrir/crm?ruta=%2Fclientes\n"}, enlace},
        {{"quenlora"}, nullptr},
        {{"quenlora", "--sin-modo-tpv"}, nullptr},
        {{"quenlora", "quenlora://abrir/crm", "--sin-modo-tpv"}, nullptr},
        {{"quenlora", "quenlora://abrir/CRM"}, nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.argumentos.back());
        Arranque a;
        a.servicios.atender_enlaces_recibidos = servicios_del_programa().atender_enlaces_recibidos;
        a.shell.antes_de_preparar = [&](AplicacionEnMemoria& app) {
            app.sistema_en_memoria().fijar_argumentos(c.argumentos);
        };
        a.empezar();
        AplicacionEnMemoria* app = a.shell.esperar_preparada();
        ASSERT_TRUE(app);
        EXPECT_EQ(prueba::invocar(*app, "enlace_pendiente"), Resultado(c.pendiente));
        app->salir(0);
        EXPECT_EQ(a.terminar(), 0);
    }
}

TEST(Arranque, UnCierreDeSesionCierraLosProductosYSoloElDeLaPersonaDespiertaAlCorreo) {
    Arranque a;
    a.empezar();
    AplicacionEnMemoria* app = a.shell.esperar_preparada();
    ASSERT_TRUE(app);
    auto principal = app->ventana_en_memoria("main");
    DescripcionVista producto;
    producto.etiqueta = "producto-crm";
    ASSERT_TRUE(app->crear_vista(*principal, producto));
    auto monitor = app->estado<Monitor>();
    ASSERT_TRUE(monitor);

    // A false payload closes the product view, clears the main view's browsing data and leaves the
    // monitor's notice untouched. A true payload makes the notice pending.
    app->anunciar(anuncio_sesion_cerrada, Json(false));
    EXPECT_FALSE(app->vista("producto-crm"));
    EXPECT_EQ(app->vista_en_memoria("main")->bitacora().operaciones(),
              std::vector<std::string>{"borrar_datos_de_navegacion"});
    EXPECT_FALSE(monitor->aviso.pendiente());

    app->anunciar(anuncio_sesion_cerrada, Json(true));
    EXPECT_TRUE(monitor->aviso.pendiente());

    app->salir(0);
    EXPECT_EQ(a.terminar(), 0);
}

// When the tray cannot be created, a close request is not kept back, and the start-up ends with 0
// without any call to salir.
TEST(Arranque, SinBandejaElCierreTerminaElPrograma) {
    Arranque a;
    a.shell.antes_de_preparar = [](AplicacionEnMemoria& app) {
        app.bandeja_en_memoria().fallos().fallar("crear", "sin área de notificación");
    };
    a.empezar();
    AplicacionEnMemoria* app = a.shell.esperar_preparada();
    ASSERT_TRUE(app);
    EXPECT_FALSE(app->ventana_en_memoria("main")->pedir_cierre());
    EXPECT_EQ(a.terminar(), 0);
}

TEST(Arranque, UnMonitorYaRegistradoSeConserva) {
    Arranque a;
    auto previo = std::make_shared<Monitor>();
    // Registered before preparation, so the start-up finds a Monitor already there and must not
    // replace it.
    a.shell.antes_de_preparar = [&](AplicacionEnMemoria& app) { app.estados().gestionar(previo); };
    a.empezar();
    AplicacionEnMemoria* app = a.shell.esperar_preparada();
    ASSERT_TRUE(app);
    EXPECT_EQ(app->estado<Monitor>(), previo);
    app->salir(0);
    EXPECT_EQ(a.terminar(), 0);
}

// Each failure ends the start-up with 101 and its own message, and no application is ever reported
// prepared. A context that returns an error and one that throws both produce the same message
// prefix.
TEST(Arranque, LosFallosDelArranqueTerminanConCodigo101) {
    const struct {
        const char* caso;
        std::function<void(ShellEnMemoria&)> preparar;
        std::string mensaje;
    } casos[] = {
        {"el contexto falla",
         [](ShellEnMemoria& s) {
             s.al_construir_contexto = [] {
                 return std::expected<void, std::string>(std::unexpected("sin recursos"));
             };
         },
         "the generated context panicked during creation: sin recursos\n"},
        {"el constructor del contexto lanza",
         [](ShellEnMemoria& s) {
             s.al_construir_contexto = []() -> std::expected<void, std::string> {
                 throw std::runtime_error("configuración rota");
             };
         },
         "the generated context panicked during creation: configuración rota\n"},
        {"la aplicación no se construye",
         [](ShellEnMemoria& s) { s.fallo_al_construir = "complemento roto"; },
         "error al arrancar Quenlora: complemento roto\n"},
        {"no se crea la ventana principal",
         [](ShellEnMemoria& s) { s.fallo_ventana_principal = "sin pantalla"; },
         "Failed to setup app: sin pantalla\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Arranque a;
        c.preparar(a.shell);
        a.empezar();
        EXPECT_EQ(a.terminar(), 101);
        EXPECT_EQ(a.errores.str(), c.mensaje);
        EXPECT_FALSE(a.shell.esperar_preparada());
    }
}

// Another instance is already running: the start-up hands over and ends with 0 without building an
// application.
TEST(Arranque, UnaSegundaInstanciaEntregaYTerminaConCodigo0) {
    Arranque a;
    a.shell.otra_instancia_en_marcha = true;
    a.empezar();
    EXPECT_EQ(a.terminar(), 0);
    EXPECT_FALSE(a.shell.aplicacion());
    EXPECT_EQ(a.errores.str(), "");
}

// Surrounding blanks are trimmed, and the scheme is matched in any case but handed over as
// written. There must be exactly one argument after the program. It must read as a whole address:
// a blank inside, port 99999 (above 65535) and an unclosed bracket are all rejected, while
// "quenlora:abrir" without "//" is accepted.
TEST(Arranque, SoloUnEnlaceSueltoDelEsquemaSeEntregaComoEnlace) {
    // The address handed over, or none.
    const struct {
        std::vector<std::string> argumentos;
        std::optional<std::string> enlace;
    } casos[] = {
        {{"quenlora", "quenlora://abrir/crm"}, "quenlora://abrir/crm"},
        {{"quenlora", "QUENLORA://abrir/crm"}, "QUENLORA://abrir/crm"},
        {{"quenlora", "quenlora:abrir"}, "quenlora:abrir"},
        {{"quenlora", " quenlora://abrir/crm\n"}, "quenlora://abrir/crm"},
        {{"quenlora", "\tquenlora://abrir/crm?ruta=/a "}, "quenlora://abrir/crm?ruta=/a"},
        {{"quenlora"}, std::nullopt},
        {{"quenlora", "quenlora://abrir/crm", "quenlora://abrir/tareas"}, std::nullopt},
        {{"quenlora", "https://panel.quenlora.example"}, std::nullopt},
        {{"quenlora", "--sin-modo-tpv"}, std::nullopt},
        {{"quenlora", "quenlorax://abrir"}, std::nullopt},
        {{"quenlora", "quen lora://abrir"}, std::nullopt},
        {{"quenlora", "/home/ana/quenlora://x"}, std::nullopt},
        {{"quenlora", ""}, std::nullopt},
        // Only a whole address counts, not a scheme in front of anything.
        {{"quenlora", "quenlora://a b"}, std::nullopt},
        {{"quenlora", "quenlora://abrir:99999/crm"}, std::nullopt},
        {{"quenlora", "quenlora://[::1/crm"}, std::nullopt},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.argumentos.size() > 1 ? c.argumentos[1] : "(sin argumento)");
        AplicacionEnMemoria app;
        auto principal = app.anadir_ventana("main");
        principal->fijar_estado(false, true, false);
        // Run on the application's main thread.
        app.hilo_principal().ejecutar(
            [&] { atender_segunda_instancia(app, c.argumentos, "/home/ana"); });
        auto anuncios = app.anuncios();
        if (c.enlace) {
            ASSERT_EQ(anuncios.size(), 1u);
            EXPECT_EQ(anuncios[0].evento, "deep-link://new-url");
            EXPECT_EQ(anuncios[0].carga, Json::array({*c.enlace}));
        } else {
            EXPECT_TRUE(anuncios.empty());
        }
        // The main window comes forward in every case.
        EXPECT_TRUE(principal->visible());
        EXPECT_FALSE(principal->minimizada());
        EXPECT_TRUE(principal->enfocada());
    }
}

// Both instances share one registry. The first claim of the identifier answers primera. The second
// answers entregada, and its arguments reach the first instance's callback.
TEST(Arranque, DosInstanciasEnMemoriaSeEncuentranPorSuIdentificador) {
    auto registro = std::make_shared<memoria::RegistroDeInstancias>();
    memoria::InstanciaUnicaEnMemoria primera(registro), segunda(registro);
    std::vector<std::string> recibidos;
    auto turno = primera.reclamar(
        "com.quenlora.website", {"quenlora"}, "/",
        [&](std::vector<std::string> args, std::string) { recibidos = std::move(args); });
    EXPECT_EQ(turno, Turno::primera);
    turno = segunda.reclamar("com.quenlora.website", {"quenlora", "quenlora://abrir/crm"}, "/tmp",
                             [](auto, auto) {});
    EXPECT_EQ(turno, Turno::entregada);
    EXPECT_EQ(recibidos, (std::vector<std::string>{"quenlora", "quenlora://abrir/crm"}));
}

// estados_iniciales does not register Monitor, as the first test shows, so it is built directly
// here.
TEST(Arranque, LosEstadosNacenVacios) {
    EstadosGestionados estados = estados_iniciales();
    auto sesion = estados.obtener<Sesion>();
    EXPECT_FALSE(sesion->acceso.copia());
    EXPECT_FALSE(sesion->desbloqueada);
    auto productos = estados.obtener<Productos>();
    auto vistas = productos->vistas.copia();
    EXPECT_FALSE(vistas.zona || vistas.activo || vistas.oculto);
    EXPECT_TRUE(vistas.abiertos.empty() && vistas.hosts.empty() && vistas.creando.empty() &&
                vistas.cargados.empty());
    EXPECT_EQ(vistas.secuencia, 0u);
    EXPECT_TRUE(productos->lista.copia().empty());
    EXPECT_EQ(productos->zoom.copia(), 0.0);
    EXPECT_FALSE(estados.obtener<Pendiente>()->enlace.copia());
    EXPECT_FALSE(estados.obtener<AvisoDeSesion>()->aviso.copia());
    EXPECT_TRUE(estados.obtener<HashPendiente>()->entradas.copia().empty());
    auto descargas = estados.obtener<Descargas>();
    EXPECT_TRUE(descargas->recientes.copia().empty() && descargas->pendientes.copia().empty());
    EXPECT_FALSE(descargas->ultima.copia());
    EXPECT_EQ(descargas->contador, 0u);
    Monitor monitor;
    EXPECT_EQ(monitor.estado.copia(), EstadoCorreo{});
    EXPECT_FALSE(monitor.aviso.pendiente());
    // A type is registered once; the first object stays.
    EXPECT_FALSE(estados.gestionar(std::make_shared<Sesion>()));
    EXPECT_EQ(estados.obtener<Sesion>(), sesion);
}

} // namespace
} // namespace quenlora

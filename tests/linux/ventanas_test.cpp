// The shell's windows on a real display: WebKit web views on the internal scheme, the command
// bridge, events and the browsing profile, each test a whole start-up of the program. Run on a
// private X server and D-Bus session bus (tests/con-pantalla.sh).

#include <signal.h>

#include <atomic>
#include <mutex>
#include <stdexcept>

#include "contexto/configuracion.hpp"
#include "dobles/servidor_de_prueba.hpp"
#include "manejo_de_pagina.hpp"
#include "nucleo/puente.hpp"
#include "plataforma/linux/diagnostico.hpp"
#include "plataforma/linux/esquema_interno.hpp"
#include "programa_de_prueba.hpp"

namespace quenlora::prueba {
namespace {

// The main window's pixels as the X server holds them.
GdkPixbuf* captura(AplicacionGtk& app) {
    // Runs on the main thread and yields null when that call gives nothing back, when there is no
    // "main" window, or when its widget has no GdkWindow yet. Otherwise the pixbuf is a new
    // reference that the caller must release with g_object_unref, as the first test does after
    // saving it.
    return app
        .en_hilo_principal_y_esperar([&]() -> GdkPixbuf* {
            auto v = app.ventana_gtk("main");
            // A widget that is not yet realized has no GdkWindow, so the capture returns null and
            // a waiting caller simply tries again later.
            GdkWindow* gdk = v ? gtk_widget_get_window(GTK_WIDGET(v->widget())) : nullptr;
            if (gdk == nullptr) return nullptr;
            // Takes the whole window from its origin at its current size, so the pixbuf's width
            // and height are the window's own.
            return gdk_pixbuf_get_from_window(gdk, 0, 0, gdk_window_get_width(gdk),
                                              gdk_window_get_height(gdk));
        })
        .value_or(nullptr);
}

// The dark frame can only come from the saved settings file, which the interface reads back
// through the bridge. The screenshot must also show at least 16 distinct colours, so a window that
// exists but is still blank fails.
TEST(ShellGtk, LaInterfazLeeSusAjustesPorElPuenteYSeVeLaVentana) {
    Usuario usuario;
    // A saved dark theme: the interface asks for a dark window frame only once its
    // "ajustes_leer" has come back through the bridge.
    ASSERT_TRUE(archivo::crear_carpetas(*usuario.carpetas().configuracion));
    // Written before start-up, so the settings are already on disk when the interface's first read
    // comes through the bridge.
    ASSERT_TRUE(archivo::escribir_atomico(*usuario.carpetas().configuracion / "ajustes.json",
                                          R"({"tema": "oscuro"})"));
    std::optional<std::string> tema;
    std::size_t colores = 0;
    int ancho = 0, alto = 0;
    // Removed first, so the final exists check proves this run wrote the image and not an earlier
    // one.
    const auto salida = std::filesystem::path(QUENLORA_SALIDA_PRUEBAS) / "ventana-principal.png";
    std::filesystem::create_directories(salida.parent_path());
    std::filesystem::remove(salida);

    const int codigo = usuario.arrancar(recursos::tabla_de_la_interfaz(), [&](AplicacionGtk& app) {
        esperar_que([&] {
            // The outer value_or covers a main-thread call that gave nothing back. The inner
            // optional is empty when there is no main window, so the wait keeps polling until the
            // theme reads "dark".
            tema = app.en_hilo_principal_y_esperar([&] {
                          auto v = app.ventana_gtk("main");
                          return v ? v->tema() : std::nullopt;
                      })
                       .value_or(std::nullopt);
            return tema == "dark";
        });
        // Drawn once the page has painted more than its background.
        esperar_que([&] {
            // Each attempt takes a fresh capture and overwrites the png, so the saved file is the
            // last capture taken, whether or not the wait succeeded.
            GdkPixbuf* imagen = captura(app);
            if (imagen == nullptr) return false;
            colores = colores_distintos(imagen);
            ancho = gdk_pixbuf_get_width(imagen);
            alto = gdk_pixbuf_get_height(imagen);
            gdk_pixbuf_save(imagen, salida.c_str(), "png", nullptr, nullptr);
            g_object_unref(imagen);
            // A page showing only its background has few colours; 16 or more is the sign that
            // content has painted.
            return colores >= 16;
        });
        app.salir(0);
    });

    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(tema, "dark");
    EXPECT_GE(colores, 16u) << "la captura está en blanco";
    // The configured size, where no window manager changes it.
    EXPECT_EQ(ancho, 1180);
    EXPECT_EQ(alto, 760);
    EXPECT_TRUE(std::filesystem::exists(salida));
}

// The calculator utility's window is refused ajustes_guardar by the bridge's ACL. The page reports
// the outcome in its title, prefixed with "resultado:", which is the only channel the test reads.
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
        esperar_que([&] {
            titulo = titulo_de(app, "calculadora");
            return titulo.starts_with("resultado:");
        });
        app.salir(0);
    });

    EXPECT_EQ(codigo, 0);
    // Strips the prefix and parses the rest as JSON. For example, a title of
    // resultado:{"rechazo":"…"} gives the one-key object compared below.
    auto resultado =
        json::leer(std::string_view(titulo).substr(std::string_view("resultado:").size()));
    ASSERT_TRUE(resultado.has_value()) << titulo;
    // The rejection text is the bridge's ACL message with the command's name, so the page really
    // tried to save and was stopped rather than never calling.
    EXPECT_EQ(*resultado, Json({{"rechazo", "Command ajustes_guardar not allowed by ACL"}}));
}

TEST(ShellGtk, UnMarcoDeOtroOrigenNoAlcanzaElPuente) {
    // The frame tries the page object of the top document, its own, the program's message
    // handler and the call event on its own window, and posts what it got to the page above.
    static constexpr std::string_view marco = R"(<!doctype html><meta charset="utf-8"><script>
const informe = {};
try { informe.deArriba = typeof window.top.__QUENLORA__; } catch (e) { informe.deArriba = 'inaccesible'; }
informe.propio = typeof window.__QUENLORA__;
const llamada = JSON.stringify({ comando: 'anotar_registro', argumentos: { origen: 'marco', texto: 'entro' } });
dispatchEvent(new CustomEvent('quenlora:llamada', { detail: '1:' + llamada }));
const m = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.quenlora;
const intento = m ? m.postMessage(llamada) : Promise.reject('sin manejador');
intento.then((r) => { informe.llamada = r; }, (e) => { informe.llamada = 'error ' + e; })
  .finally(() => parent.postMessage(informe, '*'));
</script>)";
    Usuario usuario;
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        app.en_hilo_principal_y_esperar([&] {
            // Every path under the "quenlora-prueba" scheme answers with the same frame page, so
            // the frame's origin is that scheme, not the internal one. Scheme registration touches
            // the web context, so it runs on the main thread and must finish before the view below
            // starts loading.
            escritorio::registrar_esquema(app.perfil().contexto(), "quenlora-prueba",
                                          [](std::string_view) {
                                              recursos::Respuesta r;
                                              r.cabeceras = {{"Content-Type", "text/html"}};
                                              r.cuerpo = std::string(marco);
                                              return r;
                                          });
            return true;
        });
        // The interface's own views load no other origin at all; a view placed over the
        // window, as a product's is, may frame one.
        DescripcionVista d;
        d.etiqueta = "con-marco";
        // A page of the internal origin. The expectations below read the frame's report from a
        // "[prueba] marco" log line and stop waiting at "[prueba] fin".
        d.direccion = std::string(configuracion::origen_interno) + "/con-marco-ajeno";
        d.ancho = 400;
        d.alto = 300;
        ASSERT_TRUE(app.crear_vista(*app.ventana("main"), std::move(d)).has_value());
        esperar_que([&] { return usuario.registro().find("[prueba] fin") != std::string::npos; });
        app.salir(0);
    });

    EXPECT_EQ(codigo, 0);
    const std::string registro = usuario.registro();
    // Expects all three ways in to be closed. The top document's page object is inaccessible
    // across origins, the frame has no page object of its own, and no message handler exists, so
    // the promise rejects with "sin manejador".
    EXPECT_NE(
        registro.find(
            R"([prueba] marco {"deArriba":"inaccesible","propio":"undefined","llamada":"error sin manejador"})"),
        std::string::npos)
        << registro;
    // No "[marco]" line means the call sent through the quenlora:llamada event never reached
    // anotar_registro either.
    EXPECT_EQ(registro.find("[marco]"), std::string::npos) << registro;
}

// The program's diagnostic messages of this process, by level, from the moment the first
// test asks; everything still goes on to GLib's own writer.
class Diagnosticos {
  public:
    // GLib accepts a writer only once per process, so every test shares this one instance. Its
    // list grows across tests, which is why tests look for particular entries instead of counting
    // them.
    static Diagnosticos& escuchar() {
        static Diagnosticos unico; // GLib takes one writer per process
        return unico;
    }
    std::vector<std::pair<GLogLevelFlags, std::string>> leidos() {
        std::lock_guard cerrojo(mutex_);
        return leidos_;
    }

  private:
    // A function-local static lives until the process exits, so the `yo` pointer handed to GLib
    // stays valid for every later message.
    Diagnosticos() { g_log_set_writer_func(&escribir, this, nullptr); }
    static GLogWriterOutput escribir(GLogLevelFlags nivel, const GLogField* campos, gsize n,
                                     gpointer yo) {
        // Fields that are absent leave the views empty, so a message without a domain never
        // matches the program's domain below.
        std::string_view dominio, mensaje;
        for (gsize i = 0; i < n; ++i) {
            const auto valor = static_cast<const char*>(campos[i].value);
            if (std::string_view(campos[i].key) == "GLIB_DOMAIN") dominio = valor;
            if (std::string_view(campos[i].key) == "MESSAGE") mensaje = valor;
        }
        // Only the program's own domain is kept; messages from GLib, GTK or WebKit are passed on
        // without being recorded.
        if (dominio == escritorio::dominio_de_diagnostico) {
            auto& d = *static_cast<Diagnosticos*>(yo);
            std::lock_guard cerrojo(d.mutex_);
            // The mask drops flag bits such as G_LOG_FLAG_FATAL, so entries compare equal to plain
            // levels like G_LOG_LEVEL_WARNING.
            d.leidos_.emplace_back(static_cast<GLogLevelFlags>(nivel & G_LOG_LEVEL_MASK),
                                   std::string(mensaje));
        }
        // Every message, kept or not, still reaches GLib's default writer, so the usual output and
        // fatal handling are unchanged.
        return g_log_writer_default(nivel, campos, n, nullptr);
    }
    std::mutex mutex_;
    std::vector<std::pair<GLogLevelFlags, std::string>> leidos_;
};

TEST(ShellGtk, ElIconoQueNoCargaYLasBusquedasFallidasDelEsquemaSeAnotanEnElDiagnostico) {
    auto& diagnosticos = Diagnosticos::escuchar();
    Usuario usuario;
    auto listas = [&] { return cargas_de_la_pagina(usuario); };
    // The test pages carry no brand mark, so the default icon cannot be loaded; an address
    // that names no page falls back to the entry page.
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        // The first count is the entry page at start-up, before any navigation.
        esperar_que([&] { return listas() == 1; });
        ASSERT_TRUE(
            app.vista("main")->navegar(std::string(configuracion::origen_interno) + "/no/existe"));
        // The second load is the fallback to /index.html, which still counts as a load of the
        // page.
        esperar_que([&] { return listas() == 2; });
        app.salir(0);
    });

    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(listas(), 2);
    const auto leidos = diagnosticos.leidos();
    const auto hay = [&](GLogLevelFlags nivel, const std::string& texto) {
        return std::find(leidos.begin(), leidos.end(), std::pair{nivel, texto}) != leidos.end();
    };
    EXPECT_TRUE(hay(G_LOG_LEVEL_WARNING,
                    "failed to load the default window icon from the application icon "
                    "resource: no hay /marca/favicon-32.png legible en los recursos de la "
                    "interfaz"));
    // The lookup order is traced for /no/existe: the exact path, then with .html, then as a
    // folder's index.html, and finally the root /index.html. Each miss is logged at debug level.
    for (const char* texto : {"recurso /no/existe no encontrado; se prueba /no/existe.html",
                              "recurso /no/existe.html no encontrado; se prueba "
                              "/no/existe/index.html",
                              "recurso /no/existe/index.html no encontrado; se prueba /index.html"})
        EXPECT_TRUE(hay(G_LOG_LEVEL_DEBUG, texto)) << texto;
    // Scans every recorded entry, including those from earlier tests in this process, since the
    // list is shared.
    for (const auto& [nivel, texto] : leidos)
        EXPECT_NE(nivel, G_LOG_LEVEL_CRITICAL) << texto;
}

TEST(ShellGtk, UnEventoNativoLlegaALaPaginaQueLoEscucha) {
    Usuario usuario;
    std::atomic<int> propios = 0;
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        esperar_que([&] { return usuario.registro().find("[prueba] lista") != std::string::npos; });
        // Registered only after the page reports it is ready, so the count below covers just the
        // emissions that follow.
        app.escuchar("prueba-evento", [&](const Json&) { ++propios; });
        // Emitted first under another name. The page must report only prueba-evento, and the
        // native listener must not count this one.
        ASSERT_TRUE(app.emitir("otro-evento", Json({{"n", 0}})));
        // A key named `__proto__` is one more key of the payload, as in any JSON text.
        ASSERT_TRUE(app.emitir("prueba-evento",
                               Json({{"__proto__", {{"x", 2}}}, {"n", 1}, {"texto", "añil"}})));
        esperar_que(
            [&] { return usuario.registro().find("[prueba] evento") != std::string::npos; });
        app.salir(0);
    });

    EXPECT_EQ(codigo, 0);
    // The logged payload keeps __proto__ as an ordinary key beside n and texto, and keeps the
    // non-ASCII text intact.
    EXPECT_NE(
        usuario.registro().find(R"([prueba] evento {"__proto__":{"x":2},"n":1,"texto":"añil"})"),
        std::string::npos)
        << usuario.registro();
    // Exactly one delivery, so the native listener heard prueba-evento once and never heard
    // otro-evento.
    EXPECT_EQ(propios, 1);
}

// Runs `script` in the main window's page and answers its title once `listo` accepts it.
std::string titulo_tras_script(AplicacionGtk& app, const std::string& script,
                               const std::function<bool(const std::string&)>& listo) {
    std::string titulo;
    auto vista = app.vista("main");
    // EXPECT rather than ASSERT, because a fatal gtest assertion can only appear in a function
    // that returns void.
    EXPECT_TRUE(vista && vista->ejecutar_script(script));
    esperar_que([&] {
        titulo = titulo_de(app, "main");
        return listo(titulo);
    });
    return titulo;
}

TEST(ShellGtk, LasPaginasTomanElIdiomaDeLosMismosDatosQueLosTextosNativos) {
    Usuario usuario;
    // LANGUAGE takes precedence over LANG for message catalogues, so the page must report only
    // "ca", the same source native texts use.
    usuario.fijar_variable("LANG", "es_ES.UTF-8");
    usuario.fijar_variable("LANGUAGE", "ca");
    std::string titulo;
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        esperar_que([&] { return usuario.registro().find("[prueba] lista") != std::string::npos; });
        titulo = titulo_tras_script(
            app, "document.title = 'idiomas:' + JSON.stringify(navigator.languages)",
            [](const std::string& t) { return t.starts_with("idiomas:"); });
        app.salir(0);
    });
    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(titulo, R"(idiomas:["ca"])");
}

TEST(ShellGtk, LaPaginaDeLaVentanaPrincipalNoSaleDelOrigenInterno) {
    // A plain-HTTP page titled "ajena", so a navigation that got through would show that title.
    ServidorDePrueba ajeno{sin_tls};
    RespuestaDePrueba pagina;
    pagina.cabeceras = {{"Content-Type", "text/html"}};
    pagina.cuerpo = "<!doctype html><title>ajena</title>";
    ajeno.responder("GET", "/", pagina);
    Usuario usuario;
    std::string titulo, direccion;
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        esperar_que([&] { return usuario.registro().find("[prueba] lista") != std::string::npos; });
        // A dropped file is a top-level navigation like this one: the page asks, the view stays.
        titulo =
            titulo_tras_script(app,
                               "location.href = " + Json(ajeno.origen() + "/").dump() +
                                   "; setTimeout(() => { document.title = 'sigue'; }, 1000);",
                               [](const std::string& t) { return t == "sigue" || t == "ajena"; });
        // Read on the main thread. A null URI becomes an empty string, which then fails the origin
        // check.
        direccion = app.en_hilo_principal_y_esperar([&] {
                           const char* u = webkit_web_view_get_uri(app.vista_gtk("main")->widget());
                           return std::string(u ? u : "");
                       })
                        .value_or("");
        app.salir(0);
    });
    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(titulo, "sigue");
    EXPECT_TRUE(direccion.starts_with(std::string(configuracion::origen_interno) + "/"))
        << direccion;
}

TEST(ShellGtk, LaVentanaCuyoProcesoWebTerminaVuelveACargarSuPagina) {
    Usuario usuario;
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        EXPECT_TRUE(esperar_que([&] { return cargas_de_la_pagina(usuario) == 1; }));
        // The main window's page is the only one open, so these are its processes.
        const auto procesos = procesos_web();
        EXPECT_FALSE(procesos.empty()) << "no se encontró el proceso web de la ventana";
        for (pid_t p : procesos)
            ::kill(p, SIGKILL);
        // A second load proves the window reloaded after its web process was killed, rather than
        // keeping a stale image.
        EXPECT_TRUE(esperar_que([&] { return cargas_de_la_pagina(usuario) == 2; }))
            << "la ventana se quedó con la última imagen de una página que ya no existe";
        // A non-empty title means the reloaded document actually ran.
        EXPECT_TRUE(esperar_que([&] { return titulo_de(app, "main") != ""; }));
        app.salir(0);
    });
    EXPECT_EQ(codigo, 0);
}

// A page whose web process keeps ending is loaded again three times, then the window says so in
// its place, with a link to try again, and loads nothing more by itself.
TEST(ShellGtk, LaVentanaCuyoProcesoWebTerminaUnaYOtraVezLoDiceEnLugarDeCargarlaSinFin) {
    Usuario usuario;
    std::string titulo, direccion, enlace;
    std::ptrdiff_t cargas = 0;
    std::size_t colores = 0;
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        // Each round waits for load n, then kills the processes. Rounds one to three are answered
        // by a reload; after the fourth kill the window shows the notice instead of a fifth load.
        for (std::ptrdiff_t carga = 1; carga <= 4; ++carga) {
            ASSERT_TRUE(esperar_que([&] { return cargas_de_la_pagina(usuario) == carga; }))
                << "carga " << carga;
            // The main window's page is the only one open, so these are its processes.
            for (pid_t p : procesos_web())
                ::kill(p, SIGKILL);
        }
        const std::string aviso =
            std::string(configuracion::origen_interno) + "/interfaz-interrumpida";
        esperar_que([&] {
            return app.vista("main")->documento().direccion() == aviso &&
                   !titulo_de(app, "main").empty();
        });
        titulo = titulo_de(app, "main");
        direccion = app.vista("main")->documento().direccion();
        // Runs in the page and gives the first link's href, or null. dump() turns it into JSON
        // text, compared with the dumped expected address.
        enlace = en_pagina(app, "main", "return document.querySelector('a')?.href ?? null;")
                     .value_or(Json(nullptr))
                     .dump();
        colores = captura_de_pantalla(app, "interfaz-caida-varias-veces.png");
        cargas = cargas_de_la_pagina(usuario);
        app.salir(0);
    });
    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(titulo, "Quenlora se ha cerrado varias veces seguidas.");
    EXPECT_EQ(direccion, std::string(configuracion::origen_interno) + "/interfaz-interrumpida");
    EXPECT_EQ(enlace, Json(std::string(configuracion::origen_interno) + "/index.html").dump());
    // Four is the first load plus three reloads; no load follows the notice.
    EXPECT_EQ(cargas, 4);
    EXPECT_GE(colores, colores_de_una_pagina) << "la captura está en blanco";
}

TEST(ShellGtk, LaExcepcionDeUnaTareaSeAnotaComoErrorEnElDiagnostico) {
    auto& diagnosticos = Diagnosticos::escuchar();
    // An exception escaping a task is logged at critical level, with the thread's name "tareas"
    // and the exception's message.
    const std::pair<GLogLevelFlags, std::string> esperado{
        G_LOG_LEVEL_CRITICAL, "una tarea del hilo tareas terminó con una excepción: panel caído"};
    auto anotado = [&] {
        const auto leidos = diagnosticos.leidos();
        return std::find(leidos.begin(), leidos.end(), esperado) != leidos.end();
    };
    Usuario usuario;
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        // Throws from inside the task so that only the runtime's own handling can produce the
        // expected entry.
        app.tiempo_de_ejecucion().lanzar([] { throw std::runtime_error("panel caído"); });
        esperar_que(anotado);
        app.salir(0);
    });
    EXPECT_EQ(codigo, 0);
    EXPECT_TRUE(anotado());
}

TEST(ShellGtk, ElPerfilGuardaElAlmacenamientoEntreArranquesYUnBorradoLoQuita) {
    Usuario usuario;
    auto listas = [&] { return cargas_de_la_pagina(usuario); };
    const int primero = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        esperar_que([&] { return listas() == 1; });
        app.salir(0);
    });
    // The load count reads the user's log, which survives between start-ups, so the second start's
    // first load is the second in the count.
    const int segundo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        esperar_que([&] { return listas() == 2; });
        auto principal = app.vista("main");
        // Clears the browsing data, then reloads so the page reads its storage again: the third
        // load.
        ASSERT_TRUE(principal->borrar_datos_de_navegacion());
        ASSERT_TRUE(principal->recargar());
        esperar_que([&] { return listas() == 3; });
        app.salir(0);
    });

    EXPECT_EQ(primero, 0);
    EXPECT_EQ(segundo, 0);
    std::vector<std::string> almacen;
    for (const auto& l : lineas_de(usuario.registro(), "prueba"))
        if (l.starts_with("almacen ")) almacen.push_back(l);
    // The page logs what it finds in storage. The sequence shows nothing on the first run, the
    // saved value after a restart, and nothing again after clearing.
    EXPECT_EQ(almacen,
              (std::vector<std::string>{"almacen null", "almacen guardado", "almacen null"}));
}

TEST(ShellGtk, UnaVistaSobreLaVentanaGuardaSusCookiesYElBorradoLasQuita) {
    ServidorDePrueba servidor(sin_tls);
    RespuestaDePrueba pagina;
    // HttpOnly hides the cookie from page scripts, so only the view's cookie store can show it.
    pagina.cabeceras = {{"Content-Type", "text/html"},
                        {"Set-Cookie", "correo_sesion=abc; Path=/; HttpOnly"}};
    pagina.cuerpo = "<!doctype html><p>producto</p>";
    servidor.responder("GET", "/", pagina);
    Usuario usuario;
    std::atomic<bool> cargada = false;
    std::expected<std::vector<Cookie>, std::string> antes, despues;
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        DescripcionVista d;
        d.etiqueta = "producto-correo";
        d.direccion = servidor.origen() + "/";
        d.x = 0;
        d.y = 48;
        d.ancho = 800;
        d.alto = 600;
        // The flag is atomic because it is set by the load callback and polled by the waiting
        // code.
        d.al_cargar = [&](const EventoCarga& e) {
            if (e.fase == FaseDeCarga::terminada) cargada = true;
        };
        auto vista = app.crear_vista(*app.ventana("main"), std::move(d));
        ASSERT_TRUE(vista.has_value()) << vista.error();
        esperar_que([&] { return cargada.load(); });
        // Read before clearing. It must hold exactly the server's one cookie with its name and
        // value.
        antes = (*vista)->cookies(servidor.origen() + "/");
        ASSERT_TRUE((*vista)->borrar_datos_de_navegacion());
        // Read after clearing. It must be a successful but empty list, not an error.
        despues = (*vista)->cookies(servidor.origen() + "/");
        app.salir(0);
    });

    EXPECT_EQ(codigo, 0);
    ASSERT_TRUE(antes.has_value()) << antes.error();
    ASSERT_EQ(antes->size(), 1u);
    EXPECT_EQ((*antes)[0].nombre, "correo_sesion");
    EXPECT_EQ((*antes)[0].valor, "abc");
    ASSERT_TRUE(despues.has_value()) << despues.error();
    EXPECT_TRUE(despues->empty());
}

} // namespace
} // namespace quenlora::prueba

// Product web views on a real display: placement over the main window, the navigation handler
// on the main frame only, no new windows, the till bridge, and cookies kept across restarts.
// The sites are TLS servers on 127.0.0.1 whose certificates only these tests trust.

#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <mutex>
#include <set>

#include "acceso/llavero.hpp"
#include "acceso/reentrada_estado.hpp"
#include "acceso/sesion_estado.hpp"
#include "apoyo/procesos.hpp"
#include "base/http.hpp"
#include "base/url.hpp"
#include "dobles/servidor_de_prueba.hpp"
#include "espacio/apertura.hpp"
#include "espacio/navegacion.hpp"
#include "espacio/productos.hpp"
#include "espacio/scripts_de_producto.hpp"
#include "manejo_de_pagina.hpp"
#include "plataforma/linux/vista_web_gtk.hpp"
#include "sitios_de_prueba.hpp"

namespace quenlora::prueba {
namespace {

// Records what a view's handlers were asked, and counts its finished loads.
struct Registro {
    std::mutex m;
    std::vector<std::string> navegaciones, ventanas;
    std::atomic<int> cargas = 0;

    void anotar(std::vector<std::string>& en, const std::string& d) {
        std::lock_guard l(m);
        en.push_back(d);
    }
    std::vector<std::string> copia(const std::vector<std::string>& de) {
        std::lock_guard l(m);
        return de;
    }
};

DescripcionVista vista_de_producto(const std::string& direccion, Registro& r,
                                   std::function<bool(const std::string&)> decidir) {
    DescripcionVista d;
    d.etiqueta = "producto-prueba";
    d.direccion = direccion;
    d.x = 0;
    d.y = 40;
    d.ancho = 900;
    d.alto = 600;
    d.al_navegar = [&r, decidir](const Navegacion& n) {
        r.anotar(r.navegaciones, n.direccion);
        return decidir(n.direccion);
    };
    d.al_pedir_ventana = [&r](const Navegacion& n) { r.anotar(r.ventanas, n.direccion); };
    d.al_cargar = [&r](const EventoCarga& e) {
        if (e.fase == FaseDeCarga::terminada) ++r.cargas;
    };
    return d;
}

// The bounding box of the pure red pixels of the main window, in the capture's pixels.
struct Caja {
    int x0 = -1, y0 = -1, x1 = -1, y1 = -1;
};
Caja caja_roja(AplicacionGtk& app, const std::string& salida) {
    return app
        .en_hilo_principal_y_esperar([&] {
            Caja c;
            auto v = app.ventana_gtk("main");
            GdkWindow* gdk = v ? gtk_widget_get_window(GTK_WIDGET(v->widget())) : nullptr;
            if (gdk == nullptr) return c;
            GdkPixbuf* img = gdk_pixbuf_get_from_window(gdk, 0, 0, gdk_window_get_width(gdk),
                                                        gdk_window_get_height(gdk));
            if (img == nullptr) return c;
            gdk_pixbuf_save(img, salida.c_str(), "png", nullptr, nullptr);
            const int canales = gdk_pixbuf_get_n_channels(img);
            const int paso = gdk_pixbuf_get_rowstride(img);
            const guchar* px = gdk_pixbuf_read_pixels(img);
            for (int y = 0; y < gdk_pixbuf_get_height(img); ++y)
                for (int x = 0; x < gdk_pixbuf_get_width(img); ++x) {
                    const guchar* p = px + y * paso + x * canales;
                    if (p[0] != 255 || p[1] != 0 || p[2] != 0) continue;
                    if (c.x0 < 0 || x < c.x0) c.x0 = x;
                    if (c.y0 < 0 || y < c.y0) c.y0 = y;
                    c.x1 = std::max(c.x1, x + 1);
                    c.y1 = std::max(c.y1, y + 1);
                }
            g_object_unref(img);
            return c;
        })
        .value_or(Caja{});
}

// Opens the view over the main window at 60 x 80 + 400 x 240 physical pixels: at scale 2 that
// is 30 x 40 + 200 x 120 in GTK's.
auto abrir_en_la_zona_de_prueba(AplicacionGtk& app, DescripcionVista d) {
    d.x = 60;
    d.y = 80;
    d.ancho = 400;
    d.alto = 240;
    return app.crear_vista(*app.ventana("main"), std::move(d));
}

void cubre_su_zona(int escala) {
    // The scale the desktop reports; read once, when the display opens.
    if (escala != 1) setenv("GDK_SCALE", std::to_string(escala).c_str(), 1);
    const auto salida = std::filesystem::path(QUENLORA_SALIDA_PRUEBAS) /
                        ("vista-de-producto-escala-" + std::to_string(escala) + ".png");
    std::filesystem::create_directories(salida.parent_path());
    Usuario usuario;
    Caja antes, despues;
    // Outlives the run: the view may still report while the program ends.
    Registro r;
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        DescripcionVista d =
            vista_de_producto("data:text/html,<body style='margin:0;background:rgb(255,0,0)'>", r,
                              [](const std::string&) { return true; });
        auto vista = abrir_en_la_zona_de_prueba(app, std::move(d));
        ASSERT_TRUE(vista.has_value()) << vista.error();
        ASSERT_TRUE((*vista)->ocultar());
        ASSERT_TRUE(esperar_que([&] { return r.cargas >= 1; }));
        antes = caja_roja(app, salida.string());
        ASSERT_TRUE((*vista)->mostrar());
        esperar_que([&] {
            despues = caja_roja(app, salida.string());
            return despues.x1 - despues.x0 == 400 && despues.y1 - despues.y0 == 240;
        });
        app.salir(0);
    });
    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(antes.x0, -1) << "la vista oculta se ve";
    EXPECT_EQ(despues.x0, 60);
    EXPECT_EQ(despues.y0, 80);
    EXPECT_EQ(despues.x1, 460);
    EXPECT_EQ(despues.y1, 320);
}

TEST(VistaDeProducto, OcultaCargaYLuegoCubreSuZona) {
    cubre_su_zona(1);
}

TEST(VistaDeProducto, OcultaCargaYLuegoCubreSuZonaAEscalaDos) {
    cubre_su_zona(2);
}

TEST(VistaDeProducto, UnaVistaCerradaSeSueltaMientrasSigueElPrograma) {
    Usuario usuario;
    Registro r;
    bool suelta = false;
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        std::weak_ptr<VistaWeb> cerrada;
        {
            auto vista = app.crear_vista(
                *app.ventana("main"), vista_de_producto("data:text/html,<p>producto</p>", r,
                                                        [](const std::string&) { return true; }));
            ASSERT_TRUE(vista.has_value()) << vista.error();
            ASSERT_TRUE(esperar_que([&] { return r.cargas >= 1; }));
            cerrada = *vista;
            ASSERT_TRUE((*vista)->cerrar());
        }
        // A person who opens and closes products all day must not keep every view.
        suelta = esperar_que([&] { return cerrada.expired(); });
        app.salir(0);
    });
    EXPECT_EQ(codigo, 0);
    EXPECT_TRUE(suelta) << "la vista cerrada sigue en memoria";
}

// A web view asks GTK for the size of its page's contents, which stays 0 x 0 until the web
// process has laid a document out, and may never come when the page is slow or refused. The zone
// alone must size the view: a page that never loads still gets the whole of it.
TEST(VistaDeProducto, CubreSuZonaAunqueSuPaginaNoHayaCargado) {
    Usuario usuario;
    Registro r;
    // Physical pixels, as the zone is given.
    int ancho = -1, alto = -1;
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        DescripcionVista d = vista_de_producto("data:text/html,<p>nunca</p>", r,
                                               [](const std::string&) { return false; });
        auto vista = abrir_en_la_zona_de_prueba(app, std::move(d));
        ASSERT_TRUE(vista.has_value()) << vista.error();
        ASSERT_TRUE(esperar_que([&] { return !r.copia(r.navegaciones).empty(); }));
        auto* w = GTK_WIDGET(static_cast<escritorio::VistaWebGtk&>(**vista).widget());
        esperar_que([&] {
            const bool leida = app.en_hilo_principal_y_esperar([&] {
                                      GtkAllocation a;
                                      gtk_widget_get_allocation(w, &a);
                                      ancho = a.width * gtk_widget_get_scale_factor(w);
                                      alto = a.height * gtk_widget_get_scale_factor(w);
                                      return true;
                                  })
                                   .value_or(false);
            return leida && ancho == 400 && alto == 240;
        });
        app.salir(0);
    });
    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(ancho, 400);
    EXPECT_EQ(alto, 240);
}

TEST(VistaDeProducto, LaPoliticaDecideSoloLoQueNavegaElMarcoPrincipal) {
    AutoridadDePrueba autoridad;
    ServidorDePrueba sitio(autoridad);
    const std::string pagina =
        R"(<a id="enlace" href="/por-enlace">enlace</a>
<a id="nueva" href="/nueva-por-enlace" target="_blank">nueva</a>
<form action="/por-formulario" method="get"><input name="x" value="1"></form>
<iframe src="/marco"></iframe>
<script>window.open('/nueva-por-script')</script>)";
    for (auto ruta : {"/inicio", "/por-enlace", "/por-script", "/por-formulario"})
        sitio.responder("GET", ruta, html(pagina));
    sitio.responder("GET", "/marco", html("<p>marco</p>"));
    sitio.responder("GET", "/marco-2", html("<p>marco 2</p>"));
    RespuestaDePrueba redireccion;
    redireccion.estado = 302;
    redireccion.cabeceras = {{"Location", "/entrar?volver=1"}};
    sitio.responder("GET", "/redirige", redireccion);
    const std::string o = sitio.origen();

    Usuario usuario;
    Registro r;
    std::size_t vistas_antes = 0, vistas_despues = 0;
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        confiar_en(app, sitio);
        vistas_antes = app.vistas().size();
        auto vista = app.crear_vista(*app.ventana("main"),
                                     vista_de_producto(o + "/inicio", r, [](const std::string& d) {
                                         return d.find("/entrar") == std::string::npos;
                                     }));
        ASSERT_TRUE(vista.has_value()) << vista.error();
        auto cargadas = [&](int n) { return esperar_que([&] { return r.cargas >= n; }); };
        auto navegaciones = [&](std::size_t n) {
            return esperar_que([&] { return r.copia(r.navegaciones).size() >= n; });
        };
        ASSERT_TRUE(cargadas(1));
        ASSERT_TRUE((*vista)->ejecutar_script("document.getElementById('enlace').click()"));
        ASSERT_TRUE(cargadas(2));
        ASSERT_TRUE((*vista)->ejecutar_script("location.href = '/por-script'"));
        ASSERT_TRUE(cargadas(3));
        ASSERT_TRUE((*vista)->ejecutar_script("document.forms[0].submit()"));
        ASSERT_TRUE(cargadas(4));
        ASSERT_TRUE((*vista)->ejecutar_script("frames[0].location = '/marco-2'"));
        ASSERT_TRUE(sitio.esperar_peticiones(9));
        ASSERT_TRUE((*vista)->ejecutar_script("location.href = '/redirige'"));
        ASSERT_TRUE(navegaciones(5));
        // A page's own window.open as it loads, without the person's action, is stopped by the
        // engine before it asks (a script the view runs counts as the person's, as a click
        // would); a link meant for a new window is handed over.
        ASSERT_TRUE((*vista)->ejecutar_script("document.getElementById('nueva').click()"));
        esperar_que([&] { return !r.copia(r.ventanas).empty(); });
        ASSERT_TRUE((*vista)->ejecutar_script("location.href = '/por-enlace'"));
        ASSERT_TRUE(navegaciones(6));
        vistas_despues = app.vistas().size();
        app.salir(0);
    });

    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(r.copia(r.navegaciones),
              (std::vector<std::string>{o + "/inicio", o + "/por-enlace", o + "/por-script",
                                        o + "/por-formulario?x=1", o + "/entrar?volver=1",
                                        o + "/por-enlace"}));
    EXPECT_EQ(r.copia(r.ventanas), (std::vector<std::string>{o + "/nueva-por-enlace"}));
    EXPECT_EQ(vistas_despues, vistas_antes + 1) << "se abrió otra vista";
    for (const auto& p : sitio.peticiones())
        EXPECT_NE(p.ruta, "/entrar") << "la redirección rechazada llegó al servidor";
}

// A GNOME Keyring daemon on the test's own session bus, its login keyring made and unlocked
// without a prompt in the test's private home, for a test whose program signs the person out.
// Stopped, by its process id, when the object goes.
class LlaveroDeLaPrueba {
  public:
    LlaveroDeLaPrueba()
        : demonio_(Proceso::lanzar(
              {"/usr/bin/gnome-keyring-daemon", "--unlock", "--components=secrets", "--foreground"},
              entorno_de_prueba({}, [](std::string_view) { return true; }))) {
        // The password ends where its input does.
        (void)::write(demonio_->escritura, "clave-de-prueba", 15);
        ::close(std::exchange(demonio_->escritura, -1));
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        listo_ =
            bus != nullptr && esperar_que([&] {
                GVariant* r = g_dbus_connection_call_sync(
                    bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                    "NameHasOwner", g_variant_new("(s)", "org.freedesktop.secrets"),
                    G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
                gboolean tiene = FALSE;
                if (r != nullptr) g_variant_get(r, "(b)", &tiene);
                if (r != nullptr) g_variant_unref(r);
                return tiene != FALSE;
            });
        if (bus != nullptr) g_object_unref(bus);
    }
    bool listo() const { return listo_; }

    // How many items of the entry the service holds, locked or not, asked of it over the bus
    // with no libsecret object (-1 when it did not answer). A libsecret collection made while
    // the program deletes the entry can hear of the deletion after it has read the collection's
    // items without it, and then keeps what it built to drop the item from that list.
    int copias(std::string_view servicio, std::string_view entrada) const {
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (bus == nullptr) return -1;
        GVariantBuilder atributos;
        g_variant_builder_init(&atributos, G_VARIANT_TYPE("a{ss}"));
        g_variant_builder_add(&atributos, "{ss}", "service", std::string(servicio).c_str());
        g_variant_builder_add(&atributos, "{ss}", "account", std::string(entrada).c_str());
        GVariant* r = g_dbus_connection_call_sync(
            bus, "org.freedesktop.secrets", "/org/freedesktop/secrets",
            "org.freedesktop.Secret.Service", "SearchItems", g_variant_new("(a{ss})", &atributos),
            G_VARIANT_TYPE("(aoao)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        g_object_unref(bus);
        if (r == nullptr) return -1;
        int n = 0;
        for (gsize i = 0; i < 2; ++i) {
            GVariant* rutas = g_variant_get_child_value(r, i);
            n += static_cast<int>(g_variant_n_children(rutas));
            g_variant_unref(rutas);
        }
        g_variant_unref(r);
        return n;
    }

  private:
    std::unique_ptr<Proceso> demonio_;
    bool listo_ = false;
};

// A product whose web session ended sends its view to the panel's "/entrar" from a script of its
// page, and the panel answers that page with a redirect. The view never asks the panel for it:
// the product is entered again with a new ticket and comes back at the page it showed, twice;
// the third time within the minute the session ends with its notice. The limit's minute is
// counted on a clock that stands still, so that the three visits fall within it however slow
// the machine is.
TEST(VistaDeProducto, UnScriptQueMandaLaVistaAEntrarReentraSinPedirlaHastaElLimite) {
    AutoridadDePrueba autoridad;
    ServidorDePrueba panel(autoridad);
    ServidorDePrueba crm(autoridad, 2);
    const std::string p = panel.origen();
    const std::string pagina = crm.origen() + "/clientes?id=7#/ficha";
    crm.responder("GET", "/clientes",
                  html(R"(<title>Clientes</title>
<body style="font: 32px sans-serif; background: #eef4ff; margin: 40px">
<h1>CRM · Clientes</h1><p id="ficha"></p><p id="cargas"></p>
<script>
sessionStorage.cargas = Number(sessionStorage.cargas || 0) + 1;
document.getElementById('ficha').textContent = 'Ficha ' + location.hash + ' (id=7)';
document.getElementById('cargas').textContent = 'Cargada ' + sessionStorage.cargas + ' veces';
// What the product's own code does when its server says the session ended.
function sesionTerminada() { location.href = ')" +
                       p + R"(/entrar'; }
</script>)"));
    RespuestaDePrueba a_la_entrada;
    a_la_entrada.estado = 302;
    a_la_entrada.cabeceras = {{"Location", "/"}};
    panel.responder("GET", "/entrar", a_la_entrada);
    RespuestaDePrueba ticket;
    ticket.cabeceras = {{"Content-Type", "application/json"}};
    ticket.cuerpo = R"({"ticket":"t-1"})";
    panel.responder("POST", "/api/oidc/ticket", ticket);
    // The entry page takes the ticket and sends the person on to the address it was given.
    panel.responder_con([](const PeticionRecibida& r) -> std::optional<RespuestaDePrueba> {
        if (r.metodo != "GET" || r.ruta != "/app/entrar") return std::nullopt;
        auto leida = url::analizar("https://panel.invalid/?" + r.consulta);
        if (!leida) return std::nullopt;
        for (const auto& par : leida->parametros())
            if (par.nombre == "volver") {
                RespuestaDePrueba vuelta;
                vuelta.estado = 302;
                vuelta.cabeceras = {{"Location", par.valor}};
                return vuelta;
            }
        return std::nullopt;
    });
    auto pedidas = [&](std::string_view ruta) {
        std::size_t n = 0;
        for (const auto& r : panel.peticiones())
            n += r.ruta == ruta ? 1 : 0;
        return n;
    };

    // The session's end deletes the stored session from the keyring.
    LlaveroDeLaPrueba llavero;
    ASSERT_TRUE(llavero.listo()) << "el servicio de secretos no arrancó";
    Usuario usuario;
    usuario.fijar_variable("QUENLORA_PANEL_URL", p);
    RelojMonotonoDePrueba reloj;
    std::mutex m;
    std::vector<bool> reentradas;
    std::atomic<int> cargas = 0;
    std::optional<Aviso> aviso;
    bool con_sesion = true;
    std::optional<std::string> guardada = "sin leer";
    std::size_t colores = 0;
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        OpcionesClienteHttp op;
        op.raices_pem = autoridad.certificado_pem();
        op.entorno = [](std::string_view) { return std::optional<std::string>(); };
        app.fijar_cliente_http(ClienteHttp::crear(op).value());
        app.estado<ReentradasRecientes>()->reloj = &reloj;
        // Ana signed in, once the start has read the keyring (it found no session there).
        if (auto leida = app.estado<Sesion>()->adelantada.copia()) leida->wait();
        app.estado<Sesion>()->acceso.con([](std::optional<Acceso>& a) {
            a = Acceso{Persona{"ana@example.com", "Ana"}, "acceso-1",
                       RelojMonotono::Instante::max()};
        });
        ASSERT_TRUE(app.credenciales().guardar(servicio_del_llavero, entrada_refresco, "refresco-1",
                                               Desbloqueo::sin_preguntar));
        auto productos = app.estado<Productos>();
        productos->lista.con([&](std::vector<Producto>& lista) {
            lista = {Producto{"crm", "CRM", crm.origen() + "/clientes", {}, {}}};
        });
        productos->vistas.con([](EstadoDeVistas& v) { v.hosts = {"127.0.0.1", "127.0.0.2"}; });
        confiar_en(app, panel);
        confiar_en(app, crm);

        DescripcionVista d;
        d.etiqueta = etiqueta_de_producto("crm");
        d.direccion = pagina;
        d.x = 0;
        d.y = 40;
        d.ancho = 900;
        d.alto = 600;
        auto ganchos = ganchos_de_navegacion();
        ganchos.reentrar = [&, reentrar = ganchos.reentrar](Aplicacion& a, const std::string& c,
                                                            bool admitida) {
            {
                std::lock_guard l(m);
                reentradas.push_back(admitida);
            }
            reentrar(a, c, admitida);
        };
        poner_manejadores(app, d, "crm", ganchos);
        d.al_cargar = [&cargas, de_la_vista = d.al_cargar](const EventoCarga& e) {
            if (e.fase == FaseDeCarga::terminada &&
                e.direccion.find("/clientes") != std::string::npos)
                ++cargas;
            de_la_vista(e);
        };
        auto vista = app.crear_vista(*app.ventana("main"), std::move(d));
        ASSERT_TRUE(vista.has_value()) << vista.error();
        ASSERT_TRUE(esperar_que([&] { return cargas >= 1; }));

        auto vistas_a_entrar = [&] {
            std::lock_guard l(m);
            return reentradas.size();
        };
        // The program ends whatever an assertion stops.
        [&] {
            for (std::size_t vez = 1; vez <= 3; ++vez) {
                SCOPED_TRACE(vez);
                ASSERT_TRUE((*vista)->ejecutar_script("sesionTerminada()"));
                // Whichever comes: the program's re-entry, or the view's own request of "/entrar".
                ASSERT_TRUE(esperar_que(
                    [&] { return vistas_a_entrar() >= vez || pedidas("/entrar") > 0; }));
                ASSERT_EQ(pedidas("/entrar"), 0u) << "la vista pidió /entrar al panel";
                if (vez < 3) {
                    // The product comes back at the page it showed.
                    ASSERT_TRUE(esperar_que([&] { return cargas >= static_cast<int>(vez) + 1; }));
                }
                if (vez == 2) colores = captura_de_pantalla(app, "reentrada-por-script.png");
            }
        }();
        // The notice is left first; then the session goes, and the stored one with it. The
        // keyring is watched over the bus while the program deletes, and read through the
        // program's store once it holds no copy.
        esperar_que([&] {
            con_sesion = app.estado<Sesion>()->acceso.copia().has_value();
            return !con_sesion && llavero.copias(servicio_del_llavero, entrada_refresco) == 0;
        });
        guardada = app.credenciales()
                       .leer(servicio_del_llavero, entrada_refresco, Desbloqueo::sin_preguntar)
                       .value_or(std::string("no se pudo leer"));
        aviso = app.estado<AvisoDeSesion>()->aviso.copia();
        app.salir(0);
    });

    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(reentradas, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(pedidas("/entrar"), 0u);
    EXPECT_EQ(pedidas("/api/oidc/ticket"), 2u);
    EXPECT_EQ(pedidas("/app/entrar"), 2u);
    EXPECT_EQ(aviso, (Aviso{"reentrada", "CRM"}));
    EXPECT_FALSE(con_sesion);
    EXPECT_EQ(guardada, std::nullopt);
    EXPECT_GE(colores, colores_de_una_pagina) << "la captura está en blanco";
}

TEST(VistaDeProducto, ElPuenteDeCajaSoloEnLaPaginaDeCajaDeSuOrigen) {
    AutoridadDePrueba autoridad;
    ServidorDePrueba caja(autoridad), otro(autoridad);
    // The till page checks the bridge's shape and the bridge at paths it moves to with the
    // history interface, tries to replace and delete it, calls a command through
    // `core.invoke`, and asks a frame of another origin what it can reach; it writes the report
    // in its title.
    const std::string pagina_de_caja = R"(<script>
const informe = {};
const ver = () => typeof window.__QUENLORA__;
informe.tpv = ver();
const q = window.__QUENLORA__;
informe.congelado = typeof q?.core?.invoke === 'function' && Object.isFrozen(q) &&
  Object.isFrozen(q.core) && Object.isFrozen(q.core.invoke);
informe.claves = Reflect.ownKeys(q ?? {}).map(String).join(',');
informe.clavesDeCore = Reflect.ownKeys(q?.core ?? {}).map(String).join(',');
informe.invokeArriba = typeof q?.invoke;
informe.interno = typeof window.__QUENLORA_INTERNO__;
informe.enumerable = Object.keys(window).includes('__QUENLORA__');
for (const [clave, ruta] of [['tpvx', '/tpvx'], ['mayusculas', '/TPV'], ['raiz', '/'],
                             ['barra', '/tpv/'], ['cierre', '/tpv/cierre']]) {
  history.pushState(null, '', ruta);
  informe[clave] = ver();
}
try { window.__QUENLORA__ = 1; } catch (e) {}
try { delete window.__QUENLORA__; } catch (e) {}
informe.trasCambiarlo = ver();
window.addEventListener('message', (e) => {
  informe.marco = e.data;
  Promise.resolve()
    .then(() => window.__QUENLORA__.core.invoke('anotar_registro', { origen: 'caja', texto: 'hola' }, {}))
    .then(() => 'aceptada', (e) => 'rechazada: ' + (e && e.message ? e.message : JSON.stringify(e)))
    .then((r) => { informe.llamada = r; document.title = 'informe:' + JSON.stringify(informe); });
});
const marco = document.createElement('iframe');
marco.src = ')" + otro.origen() + R"(/marco';
document.documentElement.appendChild(marco);
</script>)";
    caja.responder("GET", "/tpv", html(pagina_de_caja));
    otro.responder("GET", "/marco", html(R"(<script>
let arriba;
try { arriba = typeof window.top.__QUENLORA__; } catch (e) { arriba = 'inaccesible'; }
parent.postMessage({ arriba, propio: typeof window.__QUENLORA__ }, '*');
</script>)"));
    otro.responder("GET", "/tpv", html(R"(<script>
document.title = 'informe:' + JSON.stringify({ global: '__QUENLORA__' in window,
  interno: '__QUENLORA_INTERNO__' in window });
</script>)"));

    Usuario usuario;
    std::string en_caja, en_otro;
    Registro r;
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        confiar_en(app, caja);
        confiar_en(app, otro);
        for (auto [sitio, texto] : {std::pair{&caja, &en_caja}, std::pair{&otro, &en_otro}}) {
            DescripcionVista d = vista_de_producto(sitio->origen() + "/tpv", r,
                                                   [](const std::string&) { return true; });
            d.etiqueta = "producto-" + std::to_string(sitio->puerto());
            d.scripts_de_inicio = {script_puente_caja(caja.origen())};
            auto vista = app.crear_vista(*app.ventana("main"), std::move(d));
            ASSERT_TRUE(vista.has_value()) << vista.error();
            esperar_que([&, etiqueta = (*vista)->etiqueta(), texto = texto] {
                *texto = titulo_de(app, etiqueta);
                return texto->starts_with("informe:");
            });
        }
        app.salir(0);
    });

    EXPECT_EQ(codigo, 0);
    auto leer = [](const std::string& titulo) {
        return json::leer(std::string_view(titulo).substr(std::min<std::size_t>(8, titulo.size())))
            .value_or(Json());
    };
    const Json informe = leer(en_caja);
    EXPECT_EQ(informe.value("tpv", ""), "object") << en_caja;
    EXPECT_EQ(informe.value("congelado", false), true);
    // Exactly `core.invoke`: a page that looks for `invoke` on the global finds nothing.
    EXPECT_EQ(informe.value("claves", ""), "core");
    EXPECT_EQ(informe.value("clavesDeCore", ""), "invoke");
    EXPECT_EQ(informe.value("invokeArriba", ""), "undefined");
    EXPECT_EQ(informe.value("interno", ""), "undefined");
    EXPECT_EQ(informe.value("enumerable", true), false);
    for (auto clave : {"tpvx", "mayusculas", "raiz"})
        EXPECT_EQ(informe.value(clave, ""), "undefined") << clave;
    for (auto clave : {"barra", "cierre", "trasCambiarlo"})
        EXPECT_EQ(informe.value(clave, ""), "object") << clave;
    EXPECT_EQ(informe.value("marco", Json()),
              Json({{"arriba", "inaccesible"}, {"propio", "undefined"}}));
    // The call reached the program's bridge, whose grants refuse this command to a remote page.
    EXPECT_EQ(informe.value("llamada", ""),
              "rechazada: \"Command anotar_registro not allowed by ACL\"")
        << en_caja;
    EXPECT_EQ(usuario.registro().find("[caja]"), std::string::npos);
    EXPECT_EQ(leer(en_otro), Json({{"global", false}, {"interno", false}})) << en_otro;
}

// The visible text of a view's document, or "<sin respuesta>".
std::string texto_de(AplicacionGtk& app, const std::string& etiqueta) {
    auto promesa = std::make_shared<std::promise<std::string>>();
    auto futuro = promesa->get_future();
    (void)app.en_hilo_principal_y_esperar([&] {
        auto v = app.vista_gtk(etiqueta);
        if (!v) return false;
        webkit_web_view_evaluate_javascript(
            v->widget(), "document.documentElement ? document.documentElement.innerText : ''", -1,
            nullptr, nullptr, nullptr,
            +[](GObject* o, GAsyncResult* r, gpointer datos) {
                auto* p = static_cast<std::shared_ptr<std::promise<std::string>>*>(datos);
                JSCValue* valor =
                    webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(o), r, nullptr);
                std::string texto = "<sin respuesta>";
                if (valor != nullptr) {
                    char* c = jsc_value_to_string(valor);
                    texto = c;
                    g_free(c);
                    g_object_unref(valor);
                }
                (*p)->set_value(texto);
                delete p;
            },
            new std::shared_ptr<std::promise<std::string>>(promesa));
        return true;
    });
    if (futuro.wait_for(limite) != std::future_status::ready) return "<sin respuesta>";
    return futuro.get();
}

TEST(VistaDeProducto, UnProcesoWebMatadoSeAvisaYLaVistaRecargadaVuelve) {
    Usuario usuario;
    Registro r;
    std::mutex m;
    std::vector<FalloDeVista> fallos;
    std::shared_ptr<VistaWeb> vista;
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        const auto antes = procesos_web();
        DescripcionVista d = vista_de_producto("data:text/html,<title>vivo</title><p>producto</p>",
                                               r, [](const std::string&) { return true; });
        // As the program does for its products, the handler reloads the view.
        d.al_fallar = [&](FalloDeVista f) {
            std::lock_guard l(m);
            fallos.push_back(f);
            if (vista) (void)vista->recargar();
        };
        auto creada = abrir_en_la_zona_de_prueba(app, std::move(d));
        ASSERT_TRUE(creada.has_value()) << creada.error();
        {
            std::lock_guard l(m);
            vista = *creada;
        }
        ASSERT_TRUE(esperar_que([&] { return r.cargas >= 1; }));
        std::set<pid_t> suyos;
        for (pid_t p : procesos_web())
            if (!antes.contains(p)) suyos.insert(p);
        ASSERT_FALSE(suyos.empty()) << "no se encontró el proceso web de la vista";
        for (pid_t p : suyos)
            ::kill(p, SIGKILL);
        EXPECT_TRUE(esperar_que([&] {
            std::lock_guard l(m);
            return !fallos.empty();
        }));
        EXPECT_TRUE(esperar_que([&] { return r.cargas >= 2; }));
        EXPECT_TRUE(esperar_que([&] { return titulo_de(app, "producto-prueba") == "vivo"; }));
        EXPECT_EQ(texto_de(app, "producto-prueba"), "producto");
        {
            std::lock_guard l(m);
            vista.reset();
        }
        app.salir(0);
    });
    EXPECT_EQ(codigo, 0);
    std::lock_guard l(m);
    EXPECT_EQ(fallos, std::vector<FalloDeVista>{FalloDeVista::proceso_terminado});
}

bool visible(AplicacionGtk& app, const std::string& etiqueta) {
    return app
        .en_hilo_principal_y_esperar([&] {
            auto v = app.vista_gtk(etiqueta);
            return v && gtk_widget_get_visible(GTK_WIDGET(v->widget())) == TRUE;
        })
        .value_or(false);
}

// The interface's page numbers its product requests from 1 in each document. When its web
// process ends with a product shown over it, the page comes back at its home, and so must the
// window: no product over it, its first hide taken, its clicks its own.
TEST(VistaDeProducto, TrasTerminarElProcesoDeLaInterfazSuPaginaVuelveSinProductoEncima) {
    Usuario usuario;
    Registro r;
    bool oculta_tras_recargar = false, oculta_por_la_pagina = false;
    std::optional<Json> clics;
    std::size_t colores = 0;
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        ASSERT_TRUE(esperar_que([&] { return cargas_de_la_pagina(usuario) == 1; }));
        auto productos = app.estado<Productos>();
        ASSERT_TRUE(productos);
        // The window's page is the only one open, so these are its processes.
        const auto de_la_interfaz = procesos_web();
        ASSERT_FALSE(de_la_interfaz.empty()) << "no se encontró el proceso web de la ventana";
        // The page asked for nine things about products, the last one showing the CRM over the
        // whole window, as an opening leaves it.
        auto invocar = [&](std::uint64_t secuencia) {
            return en_pagina(app, "main",
                             "await window.__QUENLORA__.invoke('ocultar_producto', {secuencia: " +
                                 std::to_string(secuencia) + "}); return true;");
        };
        ASSERT_EQ(invocar(8), Json(true));
        DescripcionVista d =
            vista_de_producto("data:text/html,<body style='margin:0;background:rgb(255,0,0)'>", r,
                              [](const std::string&) { return true; });
        d.etiqueta = etiqueta_de_producto("crm");
        d.y = 0;
        d.ancho = 2000;
        d.alto = 2000;
        auto crm = app.crear_vista(*app.ventana("main"), std::move(d));
        ASSERT_TRUE(crm.has_value()) << crm.error();
        ASSERT_TRUE(esperar_que([&] { return r.cargas >= 1; }));
        const auto documento = app.vista("main")->documento().emisor().numero;
        ASSERT_TRUE(productos->fijar_oculto(false, 9, documento));
        (void)productos->fijar_activo("crm");
        productos->pasar_al_final("crm");
        ASSERT_TRUE((*crm)->mostrar());
        ASSERT_TRUE(esperar_que([&] { return visible(app, etiqueta_de_producto("crm")); }));

        for (pid_t p : de_la_interfaz)
            ::kill(p, SIGKILL);
        ASSERT_TRUE(esperar_que([&] { return cargas_de_la_pagina(usuario) == 2; }))
            << "la ventana no volvió a cargar su página";
        oculta_tras_recargar = !visible(app, etiqueta_de_producto("crm"));
        // The page's own click lands in the page, where the product was.
        ASSERT_EQ(en_pagina(app, "main",
                            "window.clics = 0; addEventListener('click', () => ++window.clics);"
                            "return true;"),
                  Json(true));
        EXPECT_TRUE(pulsar(app, "main", "document.querySelector('p')"));
        esperar_que([&] { return en_pagina(app, "main", "return window.clics;") == Json(1); });
        clics = en_pagina(app, "main", "return window.clics;");
        // The new page opens the product and goes home again: two requests, numbered from 1.
        ASSERT_TRUE(
            productos->fijar_oculto(false, 1, app.vista("main")->documento().emisor().numero));
        ASSERT_TRUE((*crm)->mostrar());
        ASSERT_TRUE(esperar_que([&] { return visible(app, etiqueta_de_producto("crm")); }));
        ASSERT_EQ(invocar(2), Json(true));
        oculta_por_la_pagina =
            esperar_que([&] { return !visible(app, etiqueta_de_producto("crm")); });
        // The test page draws no background of its own in the transparent window.
        (void)en_pagina(app, "main", "document.body.style.background = 'white'; return true;");
        colores = captura_de_pantalla(app, "interfaz-recargada-sin-producto.png");
        app.salir(0);
    });
    EXPECT_EQ(codigo, 0);
    EXPECT_TRUE(oculta_tras_recargar) << "el producto se quedó sobre la página cargada de nuevo";
    EXPECT_EQ(clics, Json(1)) << "el clic no llegó a la página";
    EXPECT_TRUE(oculta_por_la_pagina) << "la página cargada de nuevo no pudo ocultar el producto";
    EXPECT_GE(colores, colores_de_una_pagina) << "la captura está en blanco";
}

TEST(VistaDeProducto, UnCertificadoNoValidoSeAvisaSinLaPaginaDeErrorDeWebKit) {
    AutoridadDePrueba autoridad;
    ServidorDePrueba sitio(autoridad);
    sitio.responder("GET", "/", html("<p>no debería verse</p>"));
    Usuario usuario;
    Registro r;
    std::atomic<int> certificados = 0;
    std::string texto;
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        // The site's authority is not trusted here.
        DescripcionVista d =
            vista_de_producto(sitio.origen() + "/", r, [](const std::string&) { return true; });
        d.al_fallar = [&](FalloDeVista f) {
            if (f == FalloDeVista::certificado_no_valido) ++certificados;
        };
        auto creada = abrir_en_la_zona_de_prueba(app, std::move(d));
        ASSERT_TRUE(creada.has_value()) << creada.error();
        ASSERT_TRUE(esperar_que([&] { return certificados >= 1; }));
        // Time for an error page to load, were one shown, and for the failed load to report
        // itself, were it counted as a page load.
        std::this_thread::sleep_for(500ms);
        texto = texto_de(app, "producto-prueba");
        app.salir(0);
    });
    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(certificados, 1);
    EXPECT_EQ(texto, "");
    EXPECT_EQ(r.cargas, 0) << "una carga sin documento contó como página cargada";
}

// A port of 127.0.0.1 where nothing listens: every connection to it is refused.
std::uint16_t puerto_sin_nadie() {
    ServidorDePrueba efimero(sin_tls);
    return efimero.puerto();
}

TEST(VistaDeProducto, UnaDireccionQueNoContestaSeAvisaSinLaPaginaDeErrorDeWebKit) {
    AutoridadDePrueba autoridad;
    ServidorDePrueba sitio(autoridad);
    sitio.responder("GET", "/", html("<p>de vuelta</p>"));
    const std::string caida = "https://127.0.0.1:" + std::to_string(puerto_sin_nadie()) + "/";
    Usuario usuario;
    Registro r;
    std::mutex m;
    std::vector<FalloDeVista> fallos;
    std::vector<std::string> cargadas;
    std::string texto;
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        confiar_en(app, sitio);
        DescripcionVista d = vista_de_producto(caida, r, [](const std::string&) { return true; });
        d.al_fallar = [&](FalloDeVista f) {
            std::lock_guard l(m);
            fallos.push_back(f);
        };
        d.al_cargar = [&](const EventoCarga& e) {
            std::lock_guard l(m);
            if (e.fase == FaseDeCarga::terminada) cargadas.push_back(e.direccion);
        };
        auto creada = abrir_en_la_zona_de_prueba(app, std::move(d));
        ASSERT_TRUE(creada.has_value()) << creada.error();
        ASSERT_TRUE(esperar_que([&] {
            std::lock_guard l(m);
            return !fallos.empty();
        }));
        // The view takes the next page as usual: the first page it shows is that one.
        ASSERT_TRUE((*creada)->navegar(sitio.origen() + "/"));
        ASSERT_TRUE(esperar_que([&] {
            std::lock_guard l(m);
            return !cargadas.empty();
        }));
        texto = texto_de(app, "producto-prueba");
        app.salir(0);
    });
    EXPECT_EQ(codigo, 0);
    std::lock_guard l(m);
    EXPECT_EQ(fallos, std::vector<FalloDeVista>{FalloDeVista::sin_conexion});
    EXPECT_EQ(cargadas, std::vector<std::string>{sitio.origen() + "/"});
    EXPECT_EQ(texto, "de vuelta");
}

TEST(VistaDeProducto, UnaCookieDelProductoSeLeeDesdeLaVistaPrincipalTrasReiniciar) {
    AutoridadDePrueba autoridad;
    ServidorDePrueba sitio(autoridad);
    sitio.responder("GET", "/",
                    html("<p>correo</p>", {{"Set-Cookie", "correo_sesion=abc; Path=/; Secure; "
                                                          "HttpOnly; Max-Age=3600"}}));
    Usuario usuario;
    Registro r;
    const int primero = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        confiar_en(app, sitio);
        auto vista = app.crear_vista(
            *app.ventana("main"),
            vista_de_producto(sitio.origen() + "/", r, [](const std::string&) { return true; }));
        ASSERT_TRUE(vista.has_value()) << vista.error();
        ASSERT_TRUE(esperar_que([&] { return r.cargas >= 1; }));
        app.salir(0);
    });
    std::expected<std::vector<Cookie>, std::string> leidas;
    const int segundo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        leidas = app.vista("main")->cookies(sitio.origen() + "/");
        app.salir(0);
    });

    EXPECT_EQ(primero, 0);
    EXPECT_EQ(segundo, 0);
    ASSERT_TRUE(leidas.has_value()) << leidas.error();
    ASSERT_EQ(leidas->size(), 1u);
    EXPECT_EQ((*leidas)[0].nombre, "correo_sesion");
    EXPECT_EQ((*leidas)[0].valor, "abc");
}

} // namespace
} // namespace quenlora::prueba

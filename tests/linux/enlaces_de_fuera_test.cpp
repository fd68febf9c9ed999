// Outside addresses in a product view, on a real display with the product view's own handlers:
// a link or form of the product page to another host goes to the system's default program once,
// with the address the person chose, and nothing of it is requested from the view; the product
// page stays, with no error page and no new load; a frame of another host still loads; a page
// cannot launch programs without the person, nor many in a burst, nor hand the mail program an
// attachment. The product is a TLS site on 127.0.0.1; the other host is 127.0.0.2.

#include <algorithm>
#include <atomic>
#include <fstream>
#include <map>
#include <mutex>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "acceso/enlaces_estado.hpp"
#include "espacio/apertura.hpp"
#include "espacio/navegacion.hpp"
#include "espacio/productos_estado.hpp"
#include "manejo_de_pagina.hpp"
#include "nucleo/puente.hpp"
#include "programa_de_prueba.hpp"
#include "sitios_de_prueba.hpp"

namespace quenlora::prueba {
namespace {

// Stands in for the system's default program of https and mailto addresses: it writes each
// address it is given on a line. Registered in the test process's own XDG folders (private to
// the run), which GIO reads when the program hands an address over.
class AbridorDePrueba {
  public:
    AbridorDePrueba() {
        const auto aplicaciones = std::filesystem::path(g_get_user_data_dir()) / "applications";
        std::filesystem::create_directories(aplicaciones);
        std::filesystem::create_directories(g_get_user_config_dir());
        const auto programa = carpeta_.ruta() / "abrir.sh";
        std::ofstream(programa) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << bitacora().string()
                                << "'\n";
        ::chmod(programa.c_str(), 0755);
        entrada_ = aplicaciones / "quenlora-abridor-de-prueba.desktop";
        std::ofstream(entrada_) << "[Desktop Entry]\nType=Application\nName=Abridor de prueba\n"
                                << "Exec=" << programa.string() << " %u\nNoDisplay=true\n"
                                << "MimeType=x-scheme-handler/https;x-scheme-handler/mailto;"
                                << "x-scheme-handler/tel;\n";
        lista_ = std::filesystem::path(g_get_user_config_dir()) / "mimeapps.list";
        std::ofstream(lista_) << "[Default Applications]\n"
                              << "x-scheme-handler/https=quenlora-abridor-de-prueba.desktop\n"
                              << "x-scheme-handler/mailto=quenlora-abridor-de-prueba.desktop\n"
                              << "x-scheme-handler/tel=quenlora-abridor-de-prueba.desktop\n";
    }
    ~AbridorDePrueba() {
        std::error_code ec;
        std::filesystem::remove(entrada_, ec);
        std::filesystem::remove(lista_, ec);
    }
    AbridorDePrueba(const AbridorDePrueba&) = delete;
    AbridorDePrueba& operator=(const AbridorDePrueba&) = delete;

    std::vector<std::string> abiertas() const {
        std::vector<std::string> lineas;
        std::ifstream texto(bitacora());
        for (std::string linea; std::getline(texto, linea);)
            lineas.push_back(linea);
        return lineas;
    }

  private:
    std::filesystem::path bitacora() const { return carpeta_.ruta() / "abiertas.txt"; }

    CarpetaTemporal carpeta_;
    std::filesystem::path entrada_, lista_;
};

// A port of 127.0.0.2 where nothing listens.
std::uint16_t puerto_cerrado() {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in dir{};
    dir.sin_family = AF_INET;
    dir.sin_addr.s_addr = htonl(0x7F000002);
    socklen_t largo = sizeof dir;
    ::bind(s, reinterpret_cast<sockaddr*>(&dir), sizeof dir);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&dir), &largo);
    ::close(s);
    return ntohs(dir.sin_port);
}

// The clock of the openings' limit, so that what it counts does not depend on how fast the
// machine is: it moves a second each time it is read, so that only the limit per click of the
// person is left to refuse, or it stands still, so that any number of clicks come within one
// second.
class RelojDeAperturas final : public RelojMonotono {
  public:
    Instante ahora() const override {
        std::lock_guard l(m_);
        if (!quieto_) t_ += std::chrono::seconds(1);
        return t_;
    }
    bool sigue_el_tiempo_real() const override { return false; }
    std::uint64_t al_saltar(std::function<void()>) const override { return 0; }
    void olvidar(std::uint64_t) const override {}
    // Stands still a second after the openings so far, so that none of them is counted.
    void quedarse_quieto(bool quieto) {
        std::lock_guard l(m_);
        if (quieto) t_ += std::chrono::seconds(1);
        quieto_ = quieto;
    }

  private:
    mutable std::mutex m_;
    mutable Instante t_ = Instante{} + std::chrono::hours(1);
    bool quieto_ = false;
};

std::vector<std::string> rutas_pedidas(const ServidorDePrueba& servidor) {
    std::vector<std::string> rutas;
    for (const auto& p : servidor.peticiones())
        rutas.push_back(p.ruta);
    return rutas;
}

// The product view of these tests, on the site at 127.0.0.1 with the program's own handlers,
// its certificates and those of `otros` trusted.
DescripcionVista vista_del_producto(AplicacionGtk& app, const ServidorDePrueba& sitio,
                                    std::initializer_list<const ServidorDePrueba*> otros) {
    app.estado<Productos>()->vistas.con([](EstadoDeVistas& v) { v.hosts = {"127.0.0.1"}; });
    confiar_en(app, sitio);
    for (const auto* otro : otros)
        confiar_en(app, *otro);
    DescripcionVista d;
    d.etiqueta = "producto-prueba";
    d.direccion = sitio.origen() + "/inicio";
    d.ancho = 600;
    d.alto = 400;
    poner_manejadores(app, d, "prueba", ganchos_de_navegacion());
    return d;
}

TEST(EnlacesDeFuera, SeAbrenFueraSinPedirseDesdeLaVistaYSoloPorLaPersona) {
    AbridorDePrueba abridor;
    AutoridadDePrueba autoridad, otra_autoridad;
    ServidorDePrueba sitio(autoridad);
    ServidorDePrueba fuera(autoridad, 2);
    ServidorDePrueba mal_certificado(otra_autoridad, 2);
    const std::string f = fuera.origen();
    const std::string caido = "https://127.0.0.2:" + std::to_string(puerto_cerrado()) + "/caido";
    const std::string correo = "mailto:ana@cliente.example?subject=Hola&attach=/home/ana/.ssh/"
                               "id_rsa&body=Buenas";
    sitio.responder("GET", "/inicio",
                    html(R"(<title>inicio</title>
<a id="alcanzable" href=")" +
                         f + R"(/alcanzable">alcanzable</a>
<a id="caido" href=")" + caido +
                         R"(">caído</a>
<a id="certificado" href=")" +
                         mal_certificado.origen() +
                         R"(/certificado">certificado</a>
<a id="redirige" href=")" +
                         f + R"(/redirige">redirige</a>
<a id="correo" href=")" + correo +
                         R"(">correo</a>
<form method="post" action=")" +
                         f + R"(/formulario"><input name="importe" value="10">
<button id="enviar">enviar</button></form>
<button id="script-caido" onclick="location.href = ')" +
                         caido + R"(?script'">1</button>
<button id="script-certificado" onclick="location.href = ')" +
                         mal_certificado.origen() +
                         R"(/por-script'">2</button>
<button id="script-fuera" onclick="location.href = ')" +
                         f + R"(/por-script'">3</button>
<button id="sesenta" onclick="setTimeout(() => { for (let i = 0; i < 60; i++)
  window.open(document.getElementById('alcanzable').href); }, 300);">60</button>
<a id="marca" href=")" + f +
                         R"(/marca">marca</a>
<iframe src=")" + f + R"(/marco"></iframe>)"));
    // The page's own script, with no one's click behind it, follows an outside link: a
    // script's click is the script's own navigation, told apart only when its answer comes, and
    // then refused.
    sitio.responder("GET", "/sin-persona", html(R"(<title>sin persona</title>
<a id="enlace" href=")" + f + R"(/sin-persona">fuera</a>
<script>
addEventListener('load', () => setTimeout(() => {
  document.getElementById('enlace').click();
  document.title = 'hecho';
}, 50));
</script>)"));
    fuera.responder("GET", "/marco", html("<p>marco de fuera</p>"));
    RespuestaDePrueba redireccion;
    redireccion.estado = 302;
    redireccion.cabeceras = {{"Location", f + "/destino-de-la-redireccion"}};
    fuera.responder("GET", "/redirige", redireccion);

    Usuario usuario;
    std::atomic<int> cargas = 0, fallos = 0, decididas = 0, ventanas = 0;
    int cargas_en_inicio = -1;
    std::string titulo_en_inicio, direccion_en_inicio;
    std::size_t abiertas_por_diez = 0, abiertas_por_sesenta = 0, abiertas_antes_sin_persona = 0,
                abiertas_al_final = 0;
    RelojDeAperturas reloj;
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        auto aperturas = app.estado<AperturasRecientes>();
        aperturas->reloj = &reloj;
        DescripcionVista d = vista_del_producto(app, sitio, {&fuera});
        // How many times the view decided whether to follow the reachable link, so that the
        // test knows when every click has been decided. Counted once decided: the decision reads
        // the openings' clock, which the test moves on as soon as the count is reached.
        d.al_navegar = [&decididas, alcanzable = f + "/alcanzable",
                        de_la_vista = d.al_navegar](const Navegacion& n) {
            auto decision = de_la_vista(n);
            if (n.direccion == alcanzable) ++decididas;
            return decision;
        };
        d.al_pedir_ventana = [&ventanas, alcanzable = f + "/alcanzable",
                              de_la_vista = d.al_pedir_ventana](const Navegacion& n) {
            de_la_vista(n);
            if (n.direccion == alcanzable) ++ventanas;
        };
        d.al_cargar = [&cargas, de_la_vista = d.al_cargar](const EventoCarga& e) {
            if (e.fase == FaseDeCarga::terminada) ++cargas;
            de_la_vista(e);
        };
        d.al_fallar = [&fallos, de_la_vista = d.al_fallar](FalloDeVista f) {
            ++fallos;
            de_la_vista(f);
        };
        auto vista = app.crear_vista(*app.ventana("main"), std::move(d));
        ASSERT_TRUE(vista.has_value()) << vista.error();
        ASSERT_TRUE(esperar_que([&] { return cargas >= 1; }));
        // A frame of another host inside the product page loads.
        ASSERT_TRUE(fuera.esperar_peticiones(1));

        // Clicks of the person: the pointer on the element, the first button pressed.
        auto clic = [&](const std::string& id) {
            ASSERT_TRUE(pulsar(app, "producto-prueba", "document.getElementById('" + id + "')"))
                << id;
        };
        auto clic_que_abre = [&](const std::string& id) {
            const std::size_t antes = abridor.abiertas().size();
            clic(id);
            ASSERT_TRUE(esperar_que([&] { return abridor.abiertas().size() > antes; })) << id;
        };
        // The mark, clicked after a burst, says when the whole burst has been decided.
        auto marcas = [&] {
            const auto a = abridor.abiertas();
            return std::count(a.begin(), a.end(), f + "/marca");
        };
        auto clic_en_la_marca = [&] {
            const auto antes = marcas();
            clic("marca");
            ASSERT_TRUE(esperar_que([&] { return marcas() > antes; }));
        };
        for (std::string id :
             {"alcanzable", "caido", "certificado", "enviar", "redirige", "correo"})
            clic_que_abre(id);
        // A script's own navigation after the person's click is told apart only once it fails
        // or is answered: the backstop opens it, with no error page and no load either.
        for (std::string id : {"script-caido", "script-certificado", "script-fuera"})
            clic_que_abre(id);

        // Many outside addresses asked for from one click open at most three, however long
        // they take. The page asks from a timer that its click started, still within the
        // click's input; the mark is clicked only once all sixty requests have been decided,
        // since a click of the person in between is a new input, with openings of its own.
        const std::size_t antes_de_sesenta = abridor.abiertas().size();
        const int ventanas_antes = ventanas;
        clic("sesenta");
        ASSERT_TRUE(esperar_que([&] { return ventanas >= ventanas_antes + 60; }));
        clic_en_la_marca();
        abiertas_por_sesenta = abridor.abiertas().size() - antes_de_sesenta - 1;

        // Ten clicks within one second open three.
        reloj.quedarse_quieto(true);
        const std::size_t antes_de_diez = abridor.abiertas().size();
        const int decididas_antes = decididas;
        for (int i = 0; i < 10; ++i)
            clic("alcanzable");
        ASSERT_TRUE(esperar_que([&] { return decididas >= decididas_antes + 10; }));
        reloj.quedarse_quieto(false);
        clic_en_la_marca();
        abiertas_por_diez = abridor.abiertas().size() - antes_de_diez - 1;
        cargas_en_inicio = cargas;
        titulo_en_inicio = titulo_de(app, "producto-prueba");
        direccion_en_inicio = (*vista)->direccion().value_or("");

        abiertas_antes_sin_persona = abridor.abiertas().size();
        ASSERT_TRUE((*vista)->navegar(sitio.origen() + "/sin-persona"));
        ASSERT_TRUE(esperar_que([&] { return titulo_de(app, "producto-prueba") == "hecho"; }));
        std::this_thread::sleep_for(1s);
        abiertas_al_final = abridor.abiertas().size();
        app.salir(0);
    });

    EXPECT_EQ(codigo, 0);
    const auto abiertas = abridor.abiertas();
    ASSERT_GE(abiertas.size(), 9u);
    EXPECT_EQ(
        std::vector<std::string>(abiertas.begin(), abiertas.begin() + 9),
        (std::vector<std::string>{
            f + "/alcanzable", caido, mal_certificado.origen() + "/certificado", f + "/formulario",
            f + "/redirige", "mailto:ana@cliente.example?subject=Hola&body=Buenas",
            caido + "?script", mal_certificado.origen() + "/por-script", f + "/por-script"}));
    EXPECT_EQ(abiertas_por_sesenta, aperturas_por_ventana);
    EXPECT_EQ(abiertas_por_diez, aperturas_por_ventana);
    EXPECT_EQ(abiertas_al_final, abiertas_antes_sin_persona) << "se abrió algo sin la persona";
    // No link, form or redirect the person followed left from the view: only the frame, and
    // the scripts' own navigations that only their answer told apart, were asked for.
    EXPECT_EQ(rutas_pedidas(fuera),
              (std::vector<std::string>{"/marco", "/por-script", "/sin-persona"}));
    EXPECT_EQ(rutas_pedidas(mal_certificado), std::vector<std::string>{});
    // The product page stayed, and no refused navigation counted as a load.
    EXPECT_EQ(titulo_en_inicio, "inicio");
    EXPECT_EQ(direccion_en_inicio, sitio.origen() + "/inicio");
    EXPECT_EQ(cargas_en_inicio, 1);
    EXPECT_EQ(fallos, 0) << "un sitio de fuera se tomó por un fallo de la página del producto";
}

// What a frame of another site inside a product page may try: the program's handlers (it finds
// none), a link of the program with no one's click, and 1.3 MB calls of 120,000 keys on its
// own window. None changes anything. Then the product page's own window.open() after a click loads
// an allowed address in the same view and hands an outside one to the system's program.
TEST(EnlacesDeFuera, UnMarcoAjenoNoDecideNadaYVentanaNuevaPasaPorLaPolitica) {
    AbridorDePrueba abridor;
    AutoridadDePrueba autoridad;
    ServidorDePrueba sitio(autoridad);
    ServidorDePrueba fuera(autoridad, 2);
    const std::string f = fuera.origen();
    // The pages, with @SITIO@ and @FUERA@ standing for the two origins.
    auto pagina = [&](std::string texto) {
        for (const auto& [marca, valor] :
             {std::pair<std::string, std::string>{"@SITIO@", sitio.origen()}, {"@FUERA@", f}})
            for (auto pos = texto.find(marca); pos != std::string::npos; pos = texto.find(marca))
                texto.replace(pos, marca.size(), valor);
        return html(texto);
    };
    sitio.responder("GET", "/inicio", pagina(R"P(<title>inicio</title>
<button id="dentro" onclick="window.open('@SITIO@/otra')">dentro</button>
<button id="fuera" onclick="window.open('@FUERA@/abierta')">fuera</button>
<a id="programa" href="quenlora://abrir/tareas?ruta=%2Fhoy">tareas</a>
<iframe src="@FUERA@/hostil"></iframe>
<script>
addEventListener('message', (e) => {
  if (typeof e.data !== 'string') return;
  if (e.data.startsWith('hecho ')) {
    const marco = document.createElement('iframe');
    marco.src = '@FUERA@/marco-propio';
    document.body.appendChild(marco);
  }
  document.title = e.data;
});
</script>)P"));
    sitio.responder("GET", "/otra", html("<title>otra</title>"));
    fuera.responder("GET", "/hostil", pagina(R"P(<script>
const m = window.webkit && window.webkit.messageHandlers;
const manejadores = [m && m.quenlora, m && m.quenloraNavegacion].filter(Boolean).length;
// Calls as the page's own object sends them, on the frame's window: no program script of the
// frame takes them.
let claves = '{"comando":"anotar_registro","argumentos":{';
for (let i = 0; i < 120000; ++i) claves += (i ? ',' : '') + '"k' + i + '":0';
claves += '}}';
for (let i = 0; i < 5; ++i)
  dispatchEvent(new CustomEvent('quenlora:llamada', { detail: i + ':' + claves }));
// A link of the program, followed with no one's click.
location.href = 'quenlora://abrir/crm?ruta=%2Fmarco';
parent.postMessage('hecho ' + manejadores, '*');
</script>)P"));
    fuera.responder("GET", "/marco-propio", html("<p>marco propio</p>"));

    Usuario usuario;
    std::string titulo_hecho, direccion_final, titulo_final, grande_rechazado;
    std::optional<EnlaceAbrir> sin_clic, con_clic;
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        DescripcionVista d = vista_del_producto(app, sitio, {&fuera});
        auto vista = app.crear_vista(*app.ventana("main"), std::move(d));
        ASSERT_TRUE(vista.has_value()) << vista.error();
        ASSERT_TRUE(
            esperar_que([&] { return titulo_de(app, "producto-prueba").starts_with("hecho "); }));
        titulo_hecho = titulo_de(app, "producto-prueba");
        // The product's own frame loads.
        ASSERT_TRUE(esperar_que([&] {
            for (const auto& p : fuera.peticiones())
                if (p.ruta == "/marco-propio") return true;
            return false;
        }));
        sin_clic = app.estado<Pendiente>()->enlace.copia();

        // The top document's own message over the size the bridge reads.
        ASSERT_TRUE((*vista)->ejecutar_script(
            "__QUENLORA_INTERNO__.invoke('anotar_registro', { texto: 'x'.repeat(2 * 1024 * 1024) })"
            ".catch((e) => { document.title = 'rechazo ' + e; })"));
        ASSERT_TRUE(
            esperar_que([&] { return titulo_de(app, "producto-prueba").starts_with("rechazo "); }));
        grande_rechazado = titulo_de(app, "producto-prueba");

        // The person's clicks: the pointer on the element, the first button pressed.
        auto clic = [&](const std::string& id) {
            ASSERT_TRUE(pulsar(app, "producto-prueba", "document.getElementById('" + id + "')"))
                << id;
        };
        clic("programa");
        ASSERT_TRUE(
            esperar_que([&] { return app.estado<Pendiente>()->enlace.copia().has_value(); }));
        con_clic = app.estado<Pendiente>()->enlace.copia();
        clic("fuera");
        ASSERT_TRUE(esperar_que([&] { return !abridor.abiertas().empty(); }));
        clic("dentro");
        ASSERT_TRUE(esperar_que([&] { return titulo_de(app, "producto-prueba") == "otra"; }));
        direccion_final = (*vista)->direccion().value_or("");
        titulo_final = titulo_de(app, "producto-prueba");
        app.salir(0);
    });

    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(titulo_hecho, "hecho 0");
    EXPECT_EQ(sin_clic, std::nullopt) << "un enlace del programa sin clic quedó pendiente";
    EXPECT_EQ(grande_rechazado, "rechazo " + std::string(quenlora::puente::texto_mensaje_grande));
    EXPECT_EQ(con_clic, (EnlaceAbrir{"tareas", "/hoy"}));
    // Only the outside address of window.open() went to the system's program, and nothing of
    // it was asked from the view.
    EXPECT_EQ(abridor.abiertas(), std::vector<std::string>{f + "/abierta"});
    for (const auto& p : fuera.peticiones())
        EXPECT_NE(p.ruta, "/abierta");
    EXPECT_EQ(direccion_final, sitio.origen() + "/otra");
    EXPECT_EQ(titulo_final, "otra");
}

// A page that replaces, before and after it loads, what the bridge's page script and a
// navigation notice could go through: JSON.stringify, Object.prototype.toJSON, window.webkit,
// postMessage, addEventListener and the event constructors, noting everything they are handed.
// It finds nothing of the program's script world, and its synthetic clicks and events forge no
// call and no notice: its script's click on a program link is not followed, and its frame
// loads. Its own calls, made through what it did not break, are answered; the person's click on
// the program link is followed.
TEST(EnlacesDeFuera, UnaPaginaQueReemplazaLoQueUsaElPuenteNoLeeNiFalsificaNada) {
    AutoridadDePrueba autoridad;
    ServidorDePrueba sitio(autoridad);
    ServidorDePrueba fuera(autoridad, 2);
    const std::string reemplazos = R"JS(
window.visto = [];
const anotar = (que, valor) => {
  try { window.visto.push(que + ' ' + String(JSON.stringify.original ? JSON.stringify.original(valor) : valor)); }
  catch (e) { window.visto.push(que + ' ?'); }
};
const reemplazar = () => {
  const stringify = JSON.stringify.original || JSON.stringify;
  JSON.stringify = function (v, ...r) { anotar('stringify', typeof v); return stringify(v, ...r); };
  JSON.stringify.original = stringify;
  Object.defineProperty(Object.prototype, 'toJSON', { configurable: true, writable: true,
    value: function () { anotar('toJSON', Object.keys(this).join()); return this; } });
  const escuchar = EventTarget.prototype.addEventListener.original || EventTarget.prototype.addEventListener;
  EventTarget.prototype.addEventListener = function (tipo, f, o) {
    anotar('addEventListener', tipo);
    return escuchar.call(this, tipo, f, o);
  };
  EventTarget.prototype.addEventListener.original = escuchar;
  const Propio = window.CustomEvent.original || window.CustomEvent;
  window.CustomEvent = function (tipo, o) { anotar('CustomEvent', tipo); return new Propio(tipo, o); };
  window.CustomEvent.original = Propio;
  const Raton = window.MouseEvent.original || window.MouseEvent;
  window.MouseEvent = function (tipo, o) { anotar('MouseEvent', tipo); return new Raton(tipo, Object.assign({}, o, { bubbles: true })); };
  window.MouseEvent.original = Raton;
  const enviar = window.postMessage;
  window.postMessage = function (...a) { anotar('postMessage', a[0]); return enviar.apply(this, a); };
  try { window.webkit = { messageHandlers: {} }; } catch (e) { anotar('webkit', String(e)); }
  anotar('entrega', typeof window.__quenlora_entrega__);
  const m = window.webkit && window.webkit.messageHandlers;
  anotar('manejadores', [m && m.quenlora, m && m.quenloraNavegacion].filter(Boolean).length);
};
reemplazar();
addEventListener('load', reemplazar);
)JS";
    sitio.responder("GET", "/inicio", html("<title>inicio</title><script>" + reemplazos + R"(
</script><a id="programa" href="quenlora://abrir/tareas?ruta=%2Fhoy"
  style="display:block;width:300px;height:60px">tareas</a>
<script>
addEventListener('load', () => setTimeout(async () => {
  // A script's click, and a click event it made itself, on the program's link.
  const enlace = document.getElementById('programa');
  enlace.click();
  enlace.dispatchEvent(new MouseEvent('click', { button: 0, cancelable: true }));
  // A call event of its own making: a call of this page, judged by the grants like any other.
  dispatchEvent(new CustomEvent('quenlora:llamada',
    { detail: '900:{"comando":"estado_app","argumentos":{}}' }));
  // Its frame at an address it could once have announced.
  const marco = document.createElement('iframe');
  marco.src = ')" + fuera.origen() + R"(/marco';
  document.body.appendChild(marco);
  const propia = await window.__QUENLORA_INTERNO__.invoke('estado_app', {}).then(
    (r) => ['ok', r], (e) => ['error', e]);
  window.propia = propia;
  document.title = 'hecho';
}, 50));
</script>)"));
    fuera.responder("GET", "/marco", html("<p>marco</p>"));

    Usuario usuario;
    std::optional<Json> visto, propia;
    std::optional<EnlaceAbrir> sin_clic, con_clic;
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        DescripcionVista d = vista_del_producto(app, sitio, {&fuera});
        auto vista = app.crear_vista(*app.ventana("main"), std::move(d));
        ASSERT_TRUE(vista.has_value()) << vista.error();
        ASSERT_TRUE(esperar_que([&] { return titulo_de(app, "producto-prueba") == "hecho"; }));
        ASSERT_TRUE(fuera.esperar_peticiones(1));
        propia = en_pagina(app, "producto-prueba", "return window.propia;");
        sin_clic = app.estado<Pendiente>()->enlace.copia();
        ASSERT_TRUE(pulsar(app, "producto-prueba", "document.getElementById('programa')"));
        ASSERT_TRUE(
            esperar_que([&] { return app.estado<Pendiente>()->enlace.copia().has_value(); }));
        con_clic = app.estado<Pendiente>()->enlace.copia();
        visto = en_pagina(app, "producto-prueba", "return window.visto;");
        app.salir(0);
    });

    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(rutas_pedidas(fuera), std::vector<std::string>{"/marco"});
    EXPECT_EQ(sin_clic, std::nullopt) << "un clic de script siguió un enlace del programa";
    EXPECT_EQ(con_clic, (EnlaceAbrir{"tareas", "/hoy"}));
    EXPECT_EQ(propia, Json({"error", "Command estado_app not allowed by ACL"}));
    ASSERT_TRUE(visto && visto->is_array());
    // What the page's replacements were handed: no function of the program's world, no handler,
    // and nothing but the page's own calls and answers.
    bool reemplazos_usados = false;
    for (const auto& v : *visto) {
        const std::string linea = v.get<std::string>();
        SCOPED_TRACE(linea);
        if (linea.starts_with("stringify") || linea.starts_with("CustomEvent"))
            reemplazos_usados = true;
        EXPECT_NE(linea, "entrega function");
        EXPECT_FALSE(linea.starts_with("manejadores ") && linea != "manejadores 0");
        for (std::string_view del_programa :
             {"quenlora:respuesta", "quenlora:entrega", "__quenlora_entrega__", "messageHandlers"})
            EXPECT_EQ(linea.find(del_programa), std::string::npos);
    }
    EXPECT_TRUE(reemplazos_usados);
}

// Mail and phone addresses open after the person's click whichever way the page follows them:
// a button whose handler sets location.href, window.open() in a handler, a plain link inside a
// frame. A link of the program inside a frame is not followed, click or not. A link longer
// than a navigation notice carries is decided as any other: an outside one opens outside,
// whole, and nothing of it is requested from the view.
TEST(EnlacesDeFuera, CorreoYTelefonoSeAbrenTrasElClicPorCualquierCaminoYLosLargosTambien) {
    AbridorDePrueba abridor;
    AutoridadDePrueba autoridad;
    ServidorDePrueba sitio(autoridad);
    ServidorDePrueba fuera(autoridad, 2);
    const std::string correo_largo = "mailto:ana@cliente.example?body=" + std::string(9000, 'x');
    const std::string fuera_largo = fuera.origen() + "/largo?x=" + std::string(9000, 'y');
    const std::string a_lo_ancho = R"( style="display:block;width:300px;height:24px")";
    sitio.responder(
        "GET", "/inicio",
        html(
            R"(<title>inicio</title>
<button id="correo-script")" +
            a_lo_ancho +
            R"( onclick="location.href = 'mailto:ana@cliente.example?subject=Script'">correo</button>
<button id="tel-ventana")" +
            a_lo_ancho +
            R"H( onclick="window.open('tel:+34600111222')">teléfono</button>
<a id="correo-largo" href=")H" +
            correo_largo + "\"" + a_lo_ancho +
            R"(>correo largo</a>
<a id="fuera-largo" href=")" +
            fuera_largo + "\"" + a_lo_ancho +
            R"(>fuera largo</a>
<iframe id="marco-correo" src="/marco-correo" style="display:block;width:300px;height:40px"></iframe>
<iframe id="marco-programa" src="/marco-programa" style="display:block;width:300px;height:40px"></iframe>)"));
    const std::string lleno = R"( style="position:fixed;inset:0;display:block")";
    sitio.responder("GET", "/marco-correo",
                    html("<a href=\"mailto:marco@cliente.example\"" + lleno + ">correo</a>"));
    sitio.responder("GET", "/marco-programa",
                    html("<a href=\"quenlora://abrir/crm?ruta=%2Fmarco\"" + lleno + ">crm</a>"));

    Usuario usuario;
    RelojDeAperturas reloj;
    std::optional<EnlaceAbrir> del_marco;
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        app.estado<AperturasRecientes>()->reloj = &reloj;
        DescripcionVista d = vista_del_producto(app, sitio, {&fuera});
        auto vista = app.crear_vista(*app.ventana("main"), std::move(d));
        ASSERT_TRUE(vista.has_value()) << vista.error();
        ASSERT_TRUE(sitio.esperar_peticiones(3));
        for (std::string id :
             {"correo-script", "tel-ventana", "marco-correo", "correo-largo", "fuera-largo"}) {
            const std::size_t antes = abridor.abiertas().size();
            ASSERT_TRUE(pulsar(app, "producto-prueba", "document.getElementById('" + id + "')"))
                << id;
            ASSERT_TRUE(esperar_que([&] { return abridor.abiertas().size() > antes; })) << id;
        }
        ASSERT_TRUE(pulsar(app, "producto-prueba", "document.getElementById('marco-programa')"));
        // Decided once the next click's address has opened.
        const std::size_t antes = abridor.abiertas().size();
        ASSERT_TRUE(pulsar(app, "producto-prueba", "document.getElementById('correo-script')"));
        ASSERT_TRUE(esperar_que([&] { return abridor.abiertas().size() > antes; }));
        del_marco = app.estado<Pendiente>()->enlace.copia();
        app.salir(0);
    });

    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(
        abridor.abiertas(),
        (std::vector<std::string>{"mailto:ana@cliente.example?subject=Script", "tel:+34600111222",
                                  "mailto:marco@cliente.example", correo_largo, fuera_largo,
                                  "mailto:ana@cliente.example?subject=Script"}));
    EXPECT_EQ(rutas_pedidas(fuera), std::vector<std::string>{});
    EXPECT_EQ(del_marco, std::nullopt) << "un enlace del programa en un marco quedó pendiente";
}

// What a navigation of the product page counts as in the view's decision: the person's or the
// page's own. A form is sent as the person's only after their own input on it (a click on its
// submit button, Enter in its field); a script that sends a form from the handler of their click
// elsewhere sends it on its own. Of two long links that share the start a notice carries, the
// person's click on one does not pass for the other that the page's handler goes to instead.
TEST(EnlacesDeFuera, SoloLaEntradaDeLaPersonaEnUnFormularioOEnlaceLargoCuentaComoSuya) {
    AutoridadDePrueba autoridad;
    ServidorDePrueba sitio(autoridad);
    const std::string a_lo_ancho = R"( style="display:block;width:300px;height:24px")";
    const std::string ruta_larga = "quenlora://abrir/crm?ruta=%2F" + std::string(9000, 'a');
    sitio.responder(
        "GET", "/inicio",
        html(R"(<title>inicio</title>
<form id="forzado" action="quenlora://abrir/tareas"><input type="hidden" name="ruta"
  value="/forzado"><button>forzado</button></form>
<button id="otro")" +
             a_lo_ancho +
             R"H( onclick="document.getElementById('forzado').requestSubmit()">otro</button>
<form action="quenlora://abrir/tareas"><input type="hidden" name="ruta" value="/boton">
<button id="enviar")H" +
             a_lo_ancho + R"(>enviar</button></form>
<form action="quenlora://abrir/tareas"><input id="campo" name="ruta" value="/intro")" +
             a_lo_ancho + R"(></form>
<a id="largo" href=")" +
             ruta_larga + "uno\"" + a_lo_ancho + R"(>largo</a>
<script>
document.getElementById('largo').addEventListener('click', (e) => {
  if (!window.desviar) return;
  e.preventDefault();
  location.href = ')" +
             ruta_larga + R"(dos';
});
</script>)"));

    Usuario usuario;
    std::mutex m;
    std::vector<std::pair<std::string, bool>> decididas;
    auto decidida = [&](std::string_view final) -> std::optional<bool> {
        std::lock_guard l(m);
        for (const auto& [direccion, por_la_persona] : decididas)
            if (direccion.ends_with(final)) return por_la_persona;
        return std::nullopt;
    };
    std::map<std::string, std::optional<bool>> vistas;
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        DescripcionVista d = vista_del_producto(app, sitio, {});
        d.al_navegar = [&, de_la_vista = d.al_navegar](const Navegacion& n) {
            {
                std::lock_guard l(m);
                decididas.emplace_back(n.direccion, n.por_la_persona);
            }
            return de_la_vista(n);
        };
        auto vista = app.crear_vista(*app.ventana("main"), std::move(d));
        ASSERT_TRUE(vista.has_value()) << vista.error();
        ASSERT_TRUE(esperar_que([&] { return titulo_de(app, "producto-prueba") == "inicio"; }));
        auto clic = [&](const std::string& id) {
            ASSERT_TRUE(pulsar(app, "producto-prueba", "document.getElementById('" + id + "')"))
                << id;
        };
        // Each case, and the end of its address that the test waits to see decided.
        auto caso = [&](const std::string& nombre, const std::string& final, auto accion) {
            accion();
            ASSERT_TRUE(esperar_que([&] { return decidida(final).has_value(); })) << nombre;
            vistas[nombre] = decidida(final);
        };
        caso("requestSubmit tras otro clic", "ruta=%2Fforzado", [&] { clic("otro"); });
        caso("clic en su botón", "ruta=%2Fboton", [&] { clic("enviar"); });
        caso("Intro en su campo", "ruta=%2Fintro", [&] {
            clic("campo");
            ASSERT_TRUE(teclas({"End", "Return"}));
        });
        ASSERT_TRUE(en_pagina(app, "producto-prueba", "window.desviar = true; return true;"));
        caso("otro enlace largo", "dos", [&] { clic("largo"); });
        ASSERT_TRUE(en_pagina(app, "producto-prueba", "window.desviar = false; return true;"));
        caso("su enlace largo", "uno", [&] { clic("largo"); });
        app.salir(0);
    });

    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(vistas,
              (std::map<std::string, std::optional<bool>>{{"requestSubmit tras otro clic", false},
                                                          {"clic en su botón", true},
                                                          {"Intro en su campo", true},
                                                          {"otro enlace largo", false},
                                                          {"su enlace largo", true}}));
}

} // namespace
} // namespace quenlora::prueba

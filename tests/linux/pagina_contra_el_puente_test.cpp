// What a product page can do to the command bridge in a real view, started by the person's
// clicks: values of any size and floods of calls, from a frame of another site and from the top
// document, never hold the program's main loop, never keep another view from answering, and
// leave the top document's own calls working; and a page that replaces what the bridge's page
// script uses reaches nothing of the program's own script world. The product sites are TLS
// servers on 127.0.0.1 and 127.0.0.2.

#include <algorithm>
#include <atomic>
#include <iostream>

#include "base/archivo.hpp"
#include "contexto/configuracion.hpp"
#include "manejo_de_pagina.hpp"
#include "nucleo/puente.hpp"
#include "plataforma/linux/mensajes_del_puente.hpp"
#include "programa_de_prueba.hpp"
#include "sitios_de_prueba.hpp"

namespace quenlora::prueba {
namespace {

// The longest gap a case may leave in the main loop, over its control's gap taken in the same
// run: a second more, or as much again as the control's own gap where a loaded machine
// stretches that. A page that holds the loop holds it for many seconds. What the main thread
// must do in any case (take thirty megabytes from WebKit) is in the control of that case.
std::int64_t tope_sobre(std::int64_t control_ms) {
    return control_ms + std::max<std::int64_t>(1000, control_ms);
}

// A beat every 10 ms on the program's main loop; it keeps the longest gap between two beats
// since it was last read.
class Latido {
  public:
    explicit Latido(AplicacionGtk& app) {
        app.en_hilo_principal_y_esperar([this] {
            anterior_ = ahora();
            fuente_ = g_timeout_add(10, &Latido::latir, this);
            return true;
        });
    }
    static std::int64_t ahora() { return g_get_monotonic_time(); }
    // The longest gap, in milliseconds, since the last reading.
    std::int64_t tomar_peor() { return peor_.exchange(0) / 1000; }
    void parar(AplicacionGtk& app) {
        app.en_hilo_principal_y_esperar([this] {
            g_source_remove(fuente_);
            return true;
        });
    }

  private:
    static gboolean latir(void* datos) {
        auto* yo = static_cast<Latido*>(datos);
        const auto t = ahora();
        const auto hueco = t - yo->anterior_;
        yo->anterior_ = t;
        auto peor = yo->peor_.load();
        while (hueco > peor && !yo->peor_.compare_exchange_weak(peor, hueco)) {
        }
        return G_SOURCE_CONTINUE;
    }
    std::int64_t anterior_ = 0;
    std::atomic<std::int64_t> peor_{0};
    guint fuente_ = 0;
};

// The work of each case, as page script: `valor(caso)` builds what the case sends, and
// `enviar(valor)` hands it to every way into the program a page could try: any handler of the
// program that its world shows (none), and the event by which the page's object sends a call.
// The case "control" builds the largest value and sends nothing: the same work for the page,
// nothing for the bridge.
constexpr std::string_view casos_en_pagina = R"JS(
const uno = (texto) => new CustomEvent('quenlora:llamada', { detail: texto });
const enviar = (valor) => {
  const m = window.webkit && window.webkit.messageHandlers;
  for (const nombre of ['quenlora', 'quenloraNavegacion']) {
    try { m[nombre].postMessage(valor); } catch (e) {}
  }
  dispatchEvent(uno(valor));
  dispatchEvent(uno('1:' + (typeof valor === 'string' ? valor : '')));
};
const mensajeDe = (bytes) => {
  const cabeza = '{"comando":"anotar_registro","argumentos":{"texto":"';
  return cabeza + 'x'.repeat(bytes - cabeza.length - 3) + '"}}';
};
const correr = async (caso) => {
  if (caso === 'control') {
    const o = {};
    for (let i = 0; i < 1000000; i++) o['k' + i] = i;
    return 'hecho';
  }
  if (caso === 'objeto') {
    const o = {};
    for (let i = 0; i < 1000000; i++) o['k' + i] = i;
    enviar(o);
  } else if (caso === 'lista') {
    enviar(Array.from({ length: 1000000 }, (_, i) => i));
  } else if (caso === 'texto') {
    const t = 'x'.repeat(64 * 1024 * 1024);
    for (let i = 0; i < 4; i++) enviar(t);
  } else if (caso === 'muchos') {
    for (let i = 0; i < 100000; i++)
      dispatchEvent(uno(i + ':{"comando":"anotar_registro","argumentos":{"texto":"' + i + '"}}'));
  } else if (caso === 'grandes-sin-programa') {
    // The same thirty megabytes to a handler of the test's that answers at once: what WebKit
    // alone costs the main thread to hand them over.
    const texto = mensajeDe(1024 * 1024 - 64);
    const m = window.webkit.messageHandlers.prueba;
    await Promise.all(Array.from({ length: 30 }, () => m.postMessage(texto).catch((e) => e)));
  } else if (caso === 'grandes') {
    // Thirty calls of the page's own object, each just under the bridge's limit.
    const api = window.__QUENLORA_INTERNO__;
    const texto = mensajeDe(1024 * 1024 - 64);
    const llamadas = [];
    for (let i = 0; i < 30; i++)
      llamadas.push(api.invoke('anotar_registro', JSON.parse(texto).argumentos).catch((e) => e));
    await Promise.all(llamadas);
  }
  return 'hecho';
};
)JS";

std::string pagina_de_casos(std::string_view cuerpo) {
    return "<title>lista</title><script>" + std::string(casos_en_pagina) + "</script>" +
           std::string(cuerpo);
}

TEST(PaginaContraElPuente, NingunEnvioDetieneElBucleNiAOtraVistaNiLasLlamadasPropias) {
    AutoridadDePrueba autoridad;
    ServidorDePrueba sitio(autoridad);
    ServidorDePrueba ajeno(autoridad, 2);
    // The top document: a full-width button that runs the case named in the page's `caso`,
    // and the frame of the other site, whose whole area is a button that runs the case named
    // in its address's fragment.
    sitio.responder("GET", "/inicio", html(pagina_de_casos(R"H(
<button id="correr" style="display:block;width:300px;height:60px">correr</button>
<iframe id="marco" style="display:block;width:300px;height:120px;border:0"></iframe>
<script>
window.caso = '';
document.getElementById('correr').onclick = () => {
  document.title = 'corriendo';
  setTimeout(() => correr(window.caso).then((r) => { document.title = r + ' ' + window.caso; }));
};
addEventListener('message', (e) => { if (typeof e.data === 'string') document.title = e.data; });
</script>)H")));
    ajeno.responder("GET", "/marco", html(pagina_de_casos(R"H(
<button id="correr" style="position:fixed;inset:0;width:100%;height:100%">marco</button>
<script>
const caso = () => location.hash.slice(1);
document.getElementById('correr').onclick = () => {
  const c = caso();
  parent.postMessage('corriendo', '*');
  setTimeout(() => correr(c).then((r) => parent.postMessage(r + ' marco ' + c, '*')));
};
addEventListener('hashchange', () => parent.postMessage('marco listo ' + caso(), '*'));
parent.postMessage('marco listo ' + caso(), '*');
</script>)H")));
    sitio.responder("GET", "/otra", html(R"H(<title>otra 0</title>
<button id="contar" style="display:block;width:300px;height:60px"
  onclick="document.title = 'otra ' + (++window.n)">contar</button>
<script>window.n = 0;</script>)H"));

    Usuario usuario;
    struct Medida {
        std::string caso;
        std::int64_t peor_ms = 0;
        std::int64_t tope_ms = 0;
        bool otra_contesto = false;
        std::optional<Json> propia;
    };
    std::vector<Medida> medidas;
    std::int64_t control_ms = 10, grandes_ms = 10;
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        confiar_en(app, sitio);
        confiar_en(app, ajeno);
        for (auto [etiqueta, ruta, y] : {std::tuple{"producto-prueba", "/inicio", 0},
                                         std::tuple{"producto-otra", "/otra", 300}}) {
            DescripcionVista d;
            d.etiqueta = etiqueta;
            d.direccion = sitio.origen() + ruta;
            d.y = y;
            d.ancho = 500;
            d.alto = 280;
            ASSERT_TRUE(app.crear_vista(*app.ventana("main"), std::move(d)).has_value());
        }
        ASSERT_TRUE(esperar_que([&] { return titulo_de(app, "producto-prueba") == "lista"; }));
        ASSERT_TRUE(esperar_que([&] { return titulo_de(app, "producto-otra") == "otra 0"; }));
        // A handler of the test's own in the page's world, which answers every message at once.
        ASSERT_TRUE(
            app.en_hilo_principal_y_esperar([&] {
                   auto vista = app.vista_gtk("producto-prueba");
                   if (!vista) return false;
                   auto* contenido = webkit_web_view_get_user_content_manager(vista->widget());
                   g_signal_connect(contenido, "script-message-with-reply-received::prueba",
                                    G_CALLBACK(+[](WebKitUserContentManager*, JSCValue*,
                                                   WebKitScriptMessageReply* r, gpointer) {
                                        webkit_script_message_reply_return_error_message(r, "no");
                                        return TRUE;
                                    }),
                                    nullptr);
                   return webkit_user_content_manager_register_script_message_handler_with_reply(
                              contenido, "prueba", nullptr) != FALSE;
               })
                .value_or(false));
        ASSERT_TRUE(
            esperar_en_pagina(app, "producto-prueba", "!!window.webkit?.messageHandlers?.prueba"));
        Latido latido(app);
        int pulsaciones = 0;

        // One run of a case: the person's click starts it; while it runs, a click in the other
        // view is answered; once it is done, the top document's own call is answered.
        auto una_vez = [&](const std::string& caso, bool en_el_marco, Medida& m) {
            m.caso = std::string(en_el_marco ? "marco " : "principal ") + caso;
            ASSERT_TRUE(en_pagina(
                app, "producto-prueba",
                "document.title = 'preparando'; window.caso = '" + caso +
                    "'; document.getElementById('marco').src = '" +
                    (en_el_marco ? ajeno.origen() + "/marco#" + caso : std::string("about:blank")) +
                    "'; return true;"));
            if (en_el_marco) {
                ASSERT_TRUE(esperar_que(
                    [&] { return titulo_de(app, "producto-prueba") == "marco listo " + caso; }));
            }
            latido.tomar_peor();
            ASSERT_TRUE(pulsar(app, "producto-prueba",
                               en_el_marco ? "document.getElementById('marco')"
                                           : "document.getElementById('correr')"));
            ASSERT_TRUE(pulsar(app, "producto-otra", "document.getElementById('contar')"));
            ++pulsaciones;
            m.otra_contesto = esperar_que([&] {
                return titulo_de(app, "producto-otra") == "otra " + std::to_string(pulsaciones);
            });
            const std::string hecho = std::string("hecho ") + (en_el_marco ? "marco " : "") + caso;
            ASSERT_TRUE(esperar_que([&] { return titulo_de(app, "producto-prueba") == hecho; }));
            m.peor_ms = latido.tomar_peor();
            m.propia = en_pagina(app, "producto-prueba",
                                 "return await window.__QUENLORA_INTERNO__.invoke('estado_app', "
                                 "{}).then((r) => ['ok', r], (e) => ['error', e]);");
            std::cout << "[latido] " << m.caso << ": " << m.peor_ms << " ms\n";
        };
        // A gap that a busy machine alone caused (another test's processes taking the cores)
        // does not come back on the next run; one the bridge causes comes back every time, so a
        // case is run again, up to three times, and its best run counts.
        auto correr = [&](const std::string& caso, bool en_el_marco, std::int64_t base_ms) {
            Medida mejor;
            for (int vez = 0; vez < 3; ++vez) {
                Medida m;
                una_vez(caso, en_el_marco, m);
                if (vez == 0 || m.peor_ms < mejor.peor_ms) mejor = m;
                if (mejor.peor_ms <= tope_sobre(base_ms)) break;
            }
            mejor.tope_ms = tope_sobre(base_ms);
            medidas.push_back(std::move(mejor));
        };
        // A control's worst gap of three runs.
        auto control = [&](const std::string& caso) {
            std::int64_t peor = 10;
            for (int vez = 0; vez < 3; ++vez) {
                Medida m;
                una_vez(caso, false, m);
                peor = std::max(peor, m.peor_ms);
            }
            return peor;
        };

        // The idle page's work without the bridge.
        control_ms = control("control");
        for (const char* caso : {"objeto", "lista", "texto", "muchos"}) {
            correr(caso, true, control_ms);
            correr(caso, false, control_ms);
        }
        // Thirty megabytes that the main thread must take from WebKit, measured against
        // WebKit's own cost of handing them over on this machine now.
        grandes_ms = std::max(control_ms, control("grandes-sin-programa"));
        correr("grandes", false, grandes_ms);
        latido.parar(app);
        app.salir(0);
    });

    EXPECT_EQ(codigo, 0);
    std::cout << "[latido] control: " << control_ms << " ms, sin el programa: " << grandes_ms
              << " ms\n";
    ASSERT_EQ(medidas.size(), 9u);
    for (const auto& m : medidas) {
        SCOPED_TRACE(m.caso);
        EXPECT_LE(m.peor_ms, m.tope_ms);
        EXPECT_TRUE(m.otra_contesto);
        // The program's answer to the page's own call: the grants refuse a product of another
        // host every command, and say so.
        EXPECT_EQ(m.propia, Json({"error", "Command estado_app not allowed by ACL"}));
    }
}

// The messages posted to the program's handler of one view, counted as WebKit hands each one
// over, before any handler runs.
class Envios {
  public:
    Envios(AplicacionGtk& app, const std::string& etiqueta) : app_(app) {
        EXPECT_TRUE(app.en_hilo_principal_y_esperar([&] {
            auto vista = app.vista_gtk(etiqueta);
            if (!vista) return false;
            contenido_ = webkit_web_view_get_user_content_manager(vista->widget());
            senal_ = g_signal_lookup("script-message-with-reply-received",
                                     WEBKIT_TYPE_USER_CONTENT_MANAGER);
            const std::string manejador(escritorio::puente::nombre_del_manejador);
            gancho_ = g_signal_add_emission_hook(senal_, g_quark_from_string(manejador.c_str()),
                                                 &Envios::contar, this, nullptr);
            return true;
        }));
    }
    ~Envios() {
        (void)app_.en_hilo_principal_y_esperar([this] {
            g_signal_remove_emission_hook(senal_, gancho_);
            return true;
        });
    }
    Envios(const Envios&) = delete;
    Envios& operator=(const Envios&) = delete;
    int cuantos() const { return n_.load(); }

  private:
    static gboolean contar(GSignalInvocationHint*, guint, const GValue* valores, gpointer datos) {
        auto* yo = static_cast<Envios*>(datos);
        if (g_value_get_object(&valores[0]) == yo->contenido_) ++yo->n_;
        return TRUE;
    }
    AplicacionGtk& app_;
    WebKitUserContentManager* contenido_ = nullptr;
    guint senal_ = 0;
    gulong gancho_ = 0;
    std::atomic<int> n_{0};
};

// What the page's world can hand the program's world as a call's detail other than a text: the
// check of the program's world is all that keeps such a value from being posted and decoded on
// the program's main thread. The case "control" builds the largest value and sends nothing.
constexpr std::string_view detalles_en_pagina = R"JS(
const enorme = () => {
  const o = {};
  for (let i = 0; i < 1000000; i++) o['k' + i] = i;
  return o;
};
const detalles = {
  objeto: () => ({ comando: 'anotar_registro', argumentos: {} }),
  enorme,
  lista: () => ['1', ':', enorme()],
  numero: () => 1,
  nulo: () => null,
  captador: () => ({
    get comando() { return 'anotar_registro'; },
    get argumentos() { return enorme(); },
    get length() { return 3; },
  }),
};
window.enviarDetalle = (caso) => {
  if (caso === 'control') return typeof enorme();
  const valor = detalles[caso]();
  dispatchEvent(new CustomEvent('quenlora:llamada', { detail: valor }));
  return typeof valor;
};
)JS";

TEST(PaginaContraElPuente, UnDetalleQueNoEsTextoNoLlegaAlProgramaNiDetieneElBucle) {
    AutoridadDePrueba autoridad;
    ServidorDePrueba sitio(autoridad);
    sitio.responder(
        "GET", "/detalles",
        html("<title>detalles</title><script>" + std::string(detalles_en_pagina) + "</script>"));
    Usuario usuario;
    struct Medida {
        std::string caso;
        std::int64_t peor_ms = 0;
        int enviados = 0;
    };
    std::vector<Medida> medidas;
    std::int64_t control_ms = 10;
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        confiar_en(app, sitio);
        DescripcionVista d;
        d.etiqueta = "producto-prueba";
        d.direccion = sitio.origen() + "/detalles";
        d.ancho = 500;
        d.alto = 280;
        ASSERT_TRUE(app.crear_vista(*app.ventana("main"), std::move(d)).has_value());
        ASSERT_TRUE(esperar_que([&] { return titulo_de(app, "producto-prueba") == "detalles"; }));
        Envios envios(app, "producto-prueba");
        Latido latido(app);
        auto una_vez = [&](const std::string& caso) {
            Medida m{caso};
            const int antes = envios.cuantos();
            latido.tomar_peor();
            EXPECT_TRUE(
                en_pagina(app, "producto-prueba", "return window.enviarDetalle('" + caso + "');"))
                << caso;
            // A round trip to the page after it: a message it posted has arrived by then.
            EXPECT_TRUE(en_pagina(app, "producto-prueba", "return true;"));
            m.peor_ms = latido.tomar_peor();
            m.enviados = envios.cuantos() - antes;
            std::cout << "[latido] detalle " << caso << ": " << m.peor_ms << " ms\n";
            return m;
        };
        // The loop's own gaps while the page does the same work and sends nothing, on this
        // machine now: its worst of three runs is the baseline.
        for (int vez = 0; vez < 3; ++vez)
            control_ms = std::max(control_ms, una_vez("control").peor_ms);
        for (const char* caso : {"objeto", "enorme", "lista", "numero", "nulo", "captador"}) {
            // A gap that other processes caused does not come back on the next run; one the
            // bridge causes does, so the best of three runs counts (posting counts in any).
            Medida mejor = una_vez(caso);
            for (int vez = 1; vez < 3 && mejor.peor_ms > tope_sobre(control_ms); ++vez) {
                Medida m = una_vez(caso);
                mejor.enviados += m.enviados;
                mejor.peor_ms = std::min(mejor.peor_ms, m.peor_ms);
            }
            medidas.push_back(mejor);
        }
        latido.parar(app);
        app.salir(0);
    });
    EXPECT_EQ(codigo, 0);
    std::cout << "[latido] control de detalles: " << control_ms << " ms\n";
    ASSERT_EQ(medidas.size(), 6u);
    for (const auto& m : medidas) {
        SCOPED_TRACE(m.caso);
        EXPECT_EQ(m.enviados, 0);
        EXPECT_LE(m.peor_ms, tope_sobre(control_ms));
    }
}

// Stands in for the program at one view's handler (the program's own is blocked meanwhile):
// it keeps every call unanswered until the test answers it, so the calls the page's process
// lets out at once can be counted.
class ProgramaQueRetiene {
  public:
    ProgramaQueRetiene(AplicacionGtk& app, const std::string& etiqueta) : app_(app) {
        EXPECT_TRUE(app.en_hilo_principal_y_esperar([&] {
            auto vista = app.vista_gtk(etiqueta);
            if (!vista) return false;
            auto* contenido = webkit_web_view_get_user_content_manager(vista->widget());
            const std::string manejador(escritorio::puente::nombre_del_manejador);
            const guint senal = g_signal_lookup("script-message-with-reply-received",
                                                WEBKIT_TYPE_USER_CONTENT_MANAGER);
            const auto coincide = static_cast<GSignalMatchType>(
                G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DETAIL | G_SIGNAL_MATCH_DATA);
            g_signal_handlers_block_matched(contenido, coincide, senal,
                                            g_quark_from_string(manejador.c_str()), nullptr,
                                            nullptr, vista.get());
            g_signal_connect(contenido,
                             ("script-message-with-reply-received::" + manejador).c_str(),
                             G_CALLBACK(&ProgramaQueRetiene::recibir), this);
            return true;
        }));
    }
    // How many calls have come so far, once the page's earlier posts have all arrived.
    std::size_t recibidas(const std::string& etiqueta) {
        EXPECT_TRUE(en_pagina(app_, etiqueta, "return true;"));
        return app_.en_hilo_principal_y_esperar([this] { return recibidas_; }).value_or(0);
    }
    // Answers the oldest `n` calls held, as the program answers a refusal.
    void contestar(std::size_t n) {
        (void)app_.en_hilo_principal_y_esperar([&] {
            for (; n > 0 && !retenidas_.empty(); --n) {
                webkit_script_message_reply_return_error_message(retenidas_.front(), "retenida");
                webkit_script_message_reply_unref(retenidas_.front());
                retenidas_.pop_front();
            }
            return true;
        });
    }
    std::size_t retenidas() {
        return app_.en_hilo_principal_y_esperar([this] { return retenidas_.size(); }).value_or(0);
    }
    std::size_t hasta_ahora() {
        return app_.en_hilo_principal_y_esperar([this] { return recibidas_; }).value_or(0);
    }

  private:
    static gboolean recibir(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply* r,
                            gpointer datos) {
        auto* yo = static_cast<ProgramaQueRetiene*>(datos);
        yo->retenidas_.push_back(webkit_script_message_reply_ref(r));
        ++yo->recibidas_;
        return TRUE;
    }
    AplicacionGtk& app_;
    std::deque<WebKitScriptMessageReply*> retenidas_; // main thread only
    std::size_t recibidas_ = 0;
};

// Sends calls of these text lengths straight from the page's world, all in one go, and
// answers those answered at once, as [number, envelope].
constexpr std::string_view inundar_en_pagina = R"JS(
const respuestas = new Map();
addEventListener('quenlora:respuesta', (e) => {
  const d = e.detail;
  const dos = d.indexOf(':');
  respuestas.set(d.slice(0, dos), d.slice(dos + 1));
});
let siguiente = 1000000;
window.inundar = (largos) => {
  const numeros = [];
  for (const largo of largos) {
    const n = String(siguiente++);
    numeros.push(n);
    dispatchEvent(new CustomEvent('quenlora:llamada', { detail: n + ':' + 'x'.repeat(largo) }));
  }
  return numeros.filter((n) => respuestas.has(n)).map((n) => [n, respuestas.get(n)]);
};
)JS";

TEST(PaginaContraElPuente, ElProcesoDeLaPaginaDejaSalirHastaSusTopesYNiUnaMas) {
    AutoridadDePrueba autoridad;
    ServidorDePrueba sitio(autoridad);
    sitio.responder(
        "GET", "/limites",
        html("<title>limites</title><script>" + std::string(inundar_en_pagina) + "</script>"));
    constexpr std::size_t en_curso = escritorio::puente::maximo_en_curso;
    constexpr std::size_t en_espera = escritorio::puente::maximo_en_espera;
    // The UTF-16 units a document may have out at once: twice the largest message's bytes.
    constexpr std::size_t unidades = 2 * puente::maximo_mensaje;
    Usuario usuario;
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        confiar_en(app, sitio);
        DescripcionVista d;
        d.etiqueta = "producto-prueba";
        d.direccion = sitio.origen() + "/limites";
        ASSERT_TRUE(app.crear_vista(*app.ventana("main"), std::move(d)).has_value());
        ASSERT_TRUE(esperar_que([&] { return titulo_de(app, "producto-prueba") == "limites"; }));
        ProgramaQueRetiene programa(app, "producto-prueba");
        std::size_t vistas = 0; // calls that reached the program so far
        auto inundar = [&](const std::vector<std::size_t>& largos) {
            Json lista = largos;
            return en_pagina(app, "producto-prueba", "return window.inundar(" + lista.dump() + ");")
                .value_or(Json());
        };
        auto llegan = [&](std::size_t n) {
            EXPECT_TRUE(esperar_que([&] { return programa.hasta_ahora() >= vistas + n; }));
            const std::size_t total = programa.recibidas("producto-prueba");
            EXPECT_EQ(total - vistas, n);
            vistas = total;
        };
        auto contestar_todas = [&](std::size_t cuantas) {
            // Each answer lets the next waiting call out; all of them come and are answered.
            for (std::size_t hechas = 0; hechas < cuantas;) {
                ASSERT_TRUE(esperar_que([&] { return programa.retenidas() > 0; }));
                const std::size_t n = programa.retenidas();
                programa.contestar(n);
                hechas += n;
            }
            vistas = programa.recibidas("producto-prueba");
        };

        // Calls: exactly the bound goes out, the next one waits for an answer.
        EXPECT_EQ(inundar(std::vector<std::size_t>(en_curso + 1, 10)), Json::array());
        llegan(en_curso);
        programa.contestar(1);
        llegan(1);
        contestar_todas(en_curso);

        // Units: four calls that fill the bound exactly go out, and a fifth of one unit waits;
        // then one unit over the bound with four, and the fourth waits.
        EXPECT_EQ(inundar({unidades / 4, unidades / 4, unidades / 4, unidades / 4, 1}),
                  Json::array());
        llegan(4);
        programa.contestar(1);
        llegan(1);
        contestar_todas(4);
        EXPECT_EQ(inundar({unidades / 4, unidades / 4, unidades / 4, unidades / 4 + 1}),
                  Json::array());
        llegan(3);
        programa.contestar(1);
        llegan(1);
        contestar_todas(3);

        // Waiting: the bound in flight and the bound waiting are taken; one more is refused
        // at once, in the page's process, with the bridge's text.
        const Json a_la_vez = inundar(std::vector<std::size_t>(en_curso + en_espera + 1, 10));
        ASSERT_EQ(a_la_vez.size(), 1u) << a_la_vez.dump().substr(0, 300);
        EXPECT_EQ(json::leer(a_la_vez[0][1].get<std::string>()).value_or(Json()),
                  Json({{"error", std::string(puente::texto_puente_saturado)}}));
        llegan(en_curso);
        contestar_todas(en_curso + en_espera);
        EXPECT_EQ(programa.retenidas(), 0u);
        app.salir(0);
    });
    EXPECT_EQ(codigo, 0);
}

// A page of a product that is not the invoicing product sends till commands and at once goes
// to the invoicing product's till page, which the view commits while the calls are still
// being read: the calls are the first page's, and are refused. Large calls sent first keep the
// reader busy past the commit; the till page then asks for the till's state, which its own
// call, read after the first page's, reports. Both products are reached at their own
// addresses through a tunnel to TLS servers on 127.0.0.1.
TEST(PaginaContraElPuente, UnaOrdenDeCajaEsDeLaPaginaQueLaEnvioAunqueLaVistaPaseALaCaja) {
    AutoridadDePrueba autoridad;
    ServidorDePrueba crm(autoridad), facturacion(autoridad);
    const std::string host_crm = "crm.quenlora.example";
    const std::string host_caja(configuracion::host_facturacion);
    crm.responder("GET", "/", html(R"H(<title>crm</title><script>
window.pasarALaCaja = (destino) => {
  const api = window.__QUENLORA_INTERNO__;
  // Five calls of just under the bridge's limit, three UTF-8 bytes a character.
  const grande = { texto: '\u20ac'.repeat(349000) };
  for (let i = 0; i < 5; i++) api.invoke('anotar_registro', grande).catch(() => {});
  api.invoke('fijar_columnas', { columnas: 48 }).catch(() => {});
  api.invoke('abrir_cajon', {}).catch(() => {});
  location.href = destino;
  return true;
};
</script>)H"));
    facturacion.responder("GET", "/tpv", html(R"H(<title>caja</title><script>
window.__QUENLORA_INTERNO__.invoke('estado_app', {}).then(
  (r) => { document.title = 'estado ' + JSON.stringify(r); },
  (e) => { document.title = 'error ' + JSON.stringify(e); });
</script>)H"));
    Tunel tunel({{host_crm, crm.puerto()}, {host_caja, facturacion.puerto()}});
    Usuario usuario;
    std::vector<Json> estados;
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        por_el_tunel(app, tunel);
        confiar_en(app, crm, host_crm);
        confiar_en(app, facturacion, host_caja);
        DescripcionVista d;
        d.etiqueta = "producto-crm";
        d.direccion = "https://" + host_crm + "/";
        ASSERT_TRUE(app.crear_vista(*app.ventana("main"), std::move(d)).has_value());
        for (int vez = 0; vez < 3; ++vez) {
            if (vez > 0) {
                ASSERT_TRUE(app.vista("producto-crm")->navegar("https://" + host_crm + "/"));
            }
            ASSERT_TRUE(esperar_que([&] { return titulo_de(app, "producto-crm") == "crm"; }));
            ASSERT_TRUE(en_pagina(app, "producto-crm",
                                  "return window.pasarALaCaja('https://" + host_caja + "/tpv');"));
            std::string titulo;
            ASSERT_TRUE(esperar_que([&] {
                titulo = titulo_de(app, "producto-crm");
                return titulo.starts_with("estado ") || titulo.starts_with("error ");
            }));
            estados.push_back(
                json::leer(titulo.substr(titulo.find(' ') + 1)).value_or(Json(titulo)));
        }
        app.salir(0);
    });
    EXPECT_EQ(codigo, 0);
    ASSERT_EQ(estados.size(), 3u);
    for (const auto& estado : estados) {
        ASSERT_TRUE(estado.is_object()) << estado.dump();
        EXPECT_EQ(estado.value("columnas", 0), 42) << estado.dump();
        EXPECT_EQ(estado.value("url", ""), "https://" + host_caja + "/tpv");
    }
    EXPECT_FALSE(std::filesystem::exists(*usuario.carpetas().configuracion / "caja.json"));
}

} // namespace
} // namespace quenlora::prueba

// What a product page can do to the command bridge in a real view, started by the person's
// clicks: values of any size and floods of calls, from a frame of another site and from the top
// document, never hold the program's main loop, never keep another view from answering, and
// leave the top document's own calls working; and a page that replaces what the bridge's page
// script uses reaches nothing of the program's own script world. The product sites are TLS
// servers on 127.0.0.1 and 127.0.0.2.

#include <algorithm>
#include <atomic>
#include <iostream>

#include "manejo_de_pagina.hpp"
#include "programa_de_prueba.hpp"
#include "sitios_de_prueba.hpp"

namespace quenlora::prueba {
namespace {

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
        bool otra_contesto = false;
        std::optional<Json> propia;
    };
    std::vector<Medida> medidas;
    std::int64_t control_ms = 10;
    // The gap a case may add to the control's: 100 ms, or as much again as the control's own
    // gap where a loaded machine already stretches that (a page that holds the loop holds it
    // for seconds, far past either).
    const auto tope = [&] { return control_ms + std::max<std::int64_t>(100, control_ms); };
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
        auto correr = [&](const std::string& caso, bool en_el_marco) {
            Medida mejor;
            for (int vez = 0; vez < 3; ++vez) {
                Medida m;
                una_vez(caso, en_el_marco, m);
                if (vez == 0 || m.peor_ms < mejor.peor_ms) mejor = m;
                if (mejor.peor_ms <= tope()) break;
            }
            medidas.push_back(std::move(mejor));
        };

        // The idle page's work without the bridge: run it thrice, its worst gap the bound.
        for (int vez = 0; vez < 3; ++vez) {
            Medida m;
            una_vez("control", false, m);
            control_ms = std::max(control_ms, m.peor_ms);
        }
        for (const char* caso : {"objeto", "lista", "texto", "muchos"}) {
            correr(caso, true);
            correr(caso, false);
        }
        correr("grandes", false);
        latido.parar(app);
        app.salir(0);
    });

    EXPECT_EQ(codigo, 0);
    std::cout << "[latido] control: " << control_ms << " ms\n";
    ASSERT_EQ(medidas.size(), 9u);
    for (const auto& m : medidas) {
        SCOPED_TRACE(m.caso);
        EXPECT_LE(m.peor_ms, tope());
        EXPECT_TRUE(m.otra_contesto);
        // The program's answer to the page's own call: the grants refuse a product of another
        // host every command, and say so.
        EXPECT_EQ(m.propia, Json({"error", "Command estado_app not allowed by ACL"}));
    }
}

} // namespace
} // namespace quenlora::prueba

// Answers of the command bridge that come long after their call, on a real view: calls held 5,
// 15 and 60 seconds (longer than the web engine keeps the JavaScript context in which it handed
// over their messages) are answered in the order they came and in the reverse one, with the
// page reading the clipboard of another program in between or not; the program keeps running,
// each call gets its own answer and the bridge goes on answering. And a native event reaches
// the page with every key of its payload.

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <sstream>

#include "app/comandos.hpp"
#include "manejo_de_pagina.hpp"
#include "programa_de_prueba.hpp"

// After the test framework's headers: Xlib's macros (None, Bool) would change their names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

namespace quenlora::prueba {
namespace {

// Another program on the display that owns the clipboard and hands its text to whoever asks,
// as a desktop program does: through the X server, so a reader waits for its answer.
class DuenoDelPortapapeles {
  public:
    // `demora`: how long it takes to hand its text over, as a busy program may.
    explicit DuenoDelPortapapeles(std::string texto,
                                  std::chrono::milliseconds demora = std::chrono::milliseconds(0))
        : texto_(std::move(texto)), demora_(demora) {
        pantalla_ = XOpenDisplay(nullptr);
        if (pantalla_ == nullptr) return;
        ventana_ =
            XCreateSimpleWindow(pantalla_, DefaultRootWindow(pantalla_), 0, 0, 1, 1, 0, 0, 0);
        otra_ventana_ =
            XCreateSimpleWindow(pantalla_, DefaultRootWindow(pantalla_), 0, 0, 1, 1, 0, 0, 0);
        portapapeles_ = XInternAtom(pantalla_, "CLIPBOARD", False);
        utf8_ = XInternAtom(pantalla_, "UTF8_STRING", False);
        objetivos_ = XInternAtom(pantalla_, "TARGETS", False);
        XSetSelectionOwner(pantalla_, portapapeles_, ventana_, CurrentTime);
        XSync(pantalla_, False);
        hilo_ = std::thread([this] { atender(); });
    }
    ~DuenoDelPortapapeles() {
        fin_ = true;
        if (hilo_.joinable()) hilo_.join();
        if (pantalla_ != nullptr) XCloseDisplay(pantalla_);
    }
    DuenoDelPortapapeles(const DuenoDelPortapapeles&) = delete;
    DuenoDelPortapapeles& operator=(const DuenoDelPortapapeles&) = delete;

    bool listo() const { return pantalla_ != nullptr; }
    int atendidas() const { return atendidas_; }

  private:
    void atender() {
        pollfd p{ConnectionNumber(pantalla_), POLLIN, 0};
        auto copiado = std::chrono::steady_clock::now();
        while (!fin_) {
            // Copies again every half second, from its other window, as a person at work
            // does: the reader's next read asks anew instead of answering from what it kept.
            if (std::chrono::steady_clock::now() - copiado >= std::chrono::milliseconds(500)) {
                std::swap(ventana_, otra_ventana_);
                XSetSelectionOwner(pantalla_, portapapeles_, ventana_, CurrentTime);
                XFlush(pantalla_);
                copiado = std::chrono::steady_clock::now();
            }
            while (XPending(pantalla_) > 0) {
                XEvent e;
                XNextEvent(pantalla_, &e);
                if (e.type == SelectionRequest) contestar(e.xselectionrequest);
            }
            ::poll(&p, 1, 50);
        }
    }
    void contestar(const XSelectionRequestEvent& pedido) {
        XSelectionEvent aviso{};
        aviso.type = SelectionNotify;
        aviso.requestor = pedido.requestor;
        aviso.selection = pedido.selection;
        aviso.target = pedido.target;
        aviso.time = pedido.time;
        aviso.property = pedido.property != None ? pedido.property : pedido.target;
        if (pedido.target == objetivos_) {
            const Atom lista[] = {objetivos_, utf8_, XA_STRING};
            XChangeProperty(pantalla_, pedido.requestor, aviso.property, XA_ATOM, 32,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(lista), 3);
        } else if (pedido.target == utf8_ || pedido.target == XA_STRING) {
            std::this_thread::sleep_for(demora_);
            XChangeProperty(pantalla_, pedido.requestor, aviso.property, pedido.target, 8,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(texto_.data()),
                            static_cast<int>(texto_.size()));
            ++atendidas_;
        } else {
            aviso.property = None;
        }
        XSendEvent(pantalla_, pedido.requestor, False, 0, reinterpret_cast<XEvent*>(&aviso));
        XFlush(pantalla_);
    }

    std::string texto_;
    std::chrono::milliseconds demora_;
    Display* pantalla_ = nullptr;
    Window ventana_ = 0, otra_ventana_ = 0;
    Atom portapapeles_ = 0, utf8_ = 0, objetivos_ = 0;
    std::atomic<bool> fin_ = false;
    std::atomic<int> atendidas_ = 0;
    std::thread hilo_;
};

// The calls that the test's dispatcher keeps instead of running, by the name the page gave them.
struct Retenidas {
    std::mutex m;
    std::map<std::string, Respuesta> respuestas;

    std::size_t cuantas() {
        std::lock_guard l(m);
        return respuestas.size();
    }
    // Answers the call `nombre`: its own name back for a call of the first group, a failure that
    // names it for one of the second.
    void contestar(const std::string& nombre) {
        Respuesta r;
        {
            std::lock_guard l(m);
            r = std::move(respuestas.at(nombre));
        }
        if (nombre.ends_with('a'))
            r.responder(Json(nombre));
        else
            r.rechazar(Json("fallo-" + nombre));
    }
};

// What the main window's page runs: it sends the held calls and notes each answer in the
// document's title as it comes (reading the title takes nothing of the engine's JavaScript), and
// reads the clipboard when told to.
constexpr std::string_view guion_de_la_pagina = R"JS(
const p = window.__QUENLORA__;
const llegadas = [];
const anotar = (texto) => { llegadas.push(texto); document.title = llegadas.join(' '); };
window.leer = (veces) => {
  let hecho = Promise.resolve();
  for (let i = 0; i < veces; i++)
    hecho = hecho.then(() => p.invoke('portapapeles_leer', {}))
      .then((t) => anotar('leido:' + t), (e) => anotar('sin-leer:' + JSON.stringify(e)));
};
for (const nombre of ['5a', '15a', '60a', '60b', '15b', '5b'])
  p.invoke('anotar_registro', { origen: 'retener', texto: nombre }).then(
    (r) => anotar(nombre + '=' + JSON.stringify(r)),
    (e) => anotar(nombre + '!' + JSON.stringify(e)));
)JS";

std::vector<std::string> palabras(const std::string& texto) {
    std::vector<std::string> v;
    std::istringstream s(texto);
    for (std::string w; s >> w;)
        v.push_back(w);
    return v;
}

// Holds the six calls; with `con_lecturas`, the page reads the clipboard three times right after
// they are held and again after each of the first two rounds of answers. Answers what the page
// noted, in order.
std::vector<std::string> retener_y_contestar(bool con_lecturas) {
    DuenoDelPortapapeles dueno("texto-de-otro-programa");
    EXPECT_TRUE(dueno.listo());
    Usuario usuario;
    auto retenidas = std::make_shared<Retenidas>();
    std::vector<std::string> notado;
    std::optional<Json> despues;
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        ASSERT_TRUE(esperar_que(
            [&] { return usuario.registro().find("[prueba] lista") != std::string::npos; }));
        app.fijar_despachador([retenidas](Llamada& ll) {
            const auto origen = ll.argumentos.find("origen");
            if (ll.comando != "anotar_registro" || origen == ll.argumentos.end() ||
                *origen != "retener")
                return despachar_comando(ll);
            std::lock_guard l(retenidas->m);
            retenidas->respuestas.emplace(ll.argumentos.at("texto").get<std::string>(),
                                          std::move(ll.respuesta));
            return true;
        });
        ASSERT_TRUE(app.vista("main")->ejecutar_script(std::string(guion_de_la_pagina)));
        ASSERT_TRUE(esperar_que([&] { return retenidas->cuantas() == 6; }));
        const auto inicio = std::chrono::steady_clock::now();
        std::size_t esperadas = 0;
        auto leer = [&] {
            if (!con_lecturas) return;
            ASSERT_TRUE(app.vista("main")->ejecutar_script("window.leer(3);"));
            esperadas += 3;
            ASSERT_TRUE(
                esperar_que([&] { return palabras(titulo_de(app, "main")).size() == esperadas; }));
        };
        leer();
        // Each round once its hold has passed, in the order the round names.
        for (const auto& [segundos, ronda] :
             {std::pair{5, std::array<const char*, 2>{"5a", "5b"}},
              std::pair{15, std::array<const char*, 2>{"15a", "15b"}},
              std::pair{60, std::array<const char*, 2>{"60a", "60b"}}}) {
            std::this_thread::sleep_until(inicio + std::chrono::seconds(segundos));
            for (const char* nombre : ronda)
                retenidas->contestar(nombre);
            esperadas += 2;
            ASSERT_TRUE(
                esperar_que([&] { return palabras(titulo_de(app, "main")).size() == esperadas; }));
            if (segundos < 60) leer();
        }
        notado = palabras(titulo_de(app, "main"));
        // The bridge still answers a call of the page.
        despues = en_pagina(app, "main",
                            "return await window.__QUENLORA__.invoke('anotar_registro', "
                            "{ origen: 'prueba', texto: 'después' }).then(() => 'ok', (e) => e);");
        app.salir(0);
    });
    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(despues, Json("ok"));
    // The owner was asked (the program keeps what it read until the owner changes).
    if (con_lecturas) {
        EXPECT_GE(dueno.atendidas(), 1);
    }
    return notado;
}

class RespuestasTardias : public ::testing::TestWithParam<bool> {};

TEST_P(RespuestasTardias, CadaLlamadaRetenidaRecibeLaSuyaYElProgramaSigue) {
    const bool con_lecturas = GetParam();
    const std::string leido = "leido:texto-de-otro-programa";
    std::vector<std::string> esperado;
    auto lecturas = [&] {
        if (con_lecturas) esperado.insert(esperado.end(), 3, leido);
    };
    lecturas();
    esperado.insert(esperado.end(), {"5a=\"5a\"", "5b!\"fallo-5b\""});
    lecturas();
    esperado.insert(esperado.end(), {"15a=\"15a\"", "15b!\"fallo-15b\""});
    lecturas();
    esperado.insert(esperado.end(), {"60a=\"60a\"", "60b!\"fallo-60b\""});
    EXPECT_EQ(retener_y_contestar(con_lecturas), esperado);
}

INSTANTIATE_TEST_SUITE_P(Puente, RespuestasTardias, ::testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "ConLecturas" : "SinLecturas");
                         });

// A page that keeps asking, as the interface does while a list hangs and it tries again: a burst
// of ten calls and two reads of the clipboard of a program that takes 5 s to hand it over,
// every 11 s, six times. The engine lets each burst's JavaScript context go during the pause after
// it; the calls are held 15 s, so each burst's answers come while the next burst's messages are
// in a context of their own, and while a read waits for its owner.
constexpr int llamadas_en_rafaga = 60;
constexpr std::string_view guion_en_rafaga = R"JS(
const p = window.__QUENLORA__;
const r = (window.__rafaga = { enviadas: 0, bien: 0, lecturas: 0, mal: [] });
const rafaga = () => {
  for (let j = 0; j < 10; j++) {
    const i = r.enviadas++;
    p.invoke('anotar_registro', { origen: 'rafaga', texto: 'r' + i }).then(
      (v) => (v === 'r' + i ? r.bien++ : r.mal.push(i + '=' + JSON.stringify(v))),
      (e) => r.mal.push(i + '!' + JSON.stringify(e)));
    if (j % 5 === 0)
      p.invoke('portapapeles_leer', {}).then(
        (v) => (v === 'texto-de-otro-programa' ? r.lecturas++ : r.mal.push('leido=' + v)),
        (e) => r.mal.push('sin-leer!' + JSON.stringify(e)));
  }
  if (r.enviadas < 60) setTimeout(rafaga, 11000);
};
rafaga();
)JS";

TEST(RespuestasTardias, UnaPaginaQueSiguePreguntandoRecibeCadaRespuestaRetenida) {
    using reloj = std::chrono::steady_clock;
    DuenoDelPortapapeles dueno("texto-de-otro-programa", 5s);
    ASSERT_TRUE(dueno.listo());
    struct Retenida {
        reloj::time_point desde;
        std::string nombre;
        Respuesta respuesta;
    };
    auto m = std::make_shared<std::mutex>();
    auto retenidas = std::make_shared<std::deque<Retenida>>();
    Usuario usuario;
    std::optional<Json> visto, despues;
    const int codigo = usuario.arrancar(recursos::tabla_de_paginas(), [&](AplicacionGtk& app) {
        ASSERT_TRUE(esperar_que(
            [&] { return usuario.registro().find("[prueba] lista") != std::string::npos; }));
        app.fijar_despachador([m, retenidas](Llamada& ll) {
            const auto origen = ll.argumentos.find("origen");
            if (ll.comando != "anotar_registro" || origen == ll.argumentos.end() ||
                *origen != "rafaga")
                return despachar_comando(ll);
            std::lock_guard l(*m);
            retenidas->push_back({reloj::now(), ll.argumentos.at("texto").get<std::string>(),
                                  std::move(ll.respuesta)});
            return true;
        });
        ASSERT_TRUE(app.vista("main")->ejecutar_script(std::string(guion_en_rafaga)));
        // Answers each call once it has been held 15 s, without a word to the page meanwhile
        // (that would keep the engine's context).
        const auto fin = reloj::now() + 70s + limite;
        for (int contestadas = 0; contestadas < llamadas_en_rafaga && reloj::now() < fin;) {
            std::vector<Retenida> ya;
            {
                std::lock_guard l(*m);
                while (!retenidas->empty() && reloj::now() - retenidas->front().desde >= 15s) {
                    ya.push_back(std::move(retenidas->front()));
                    retenidas->pop_front();
                }
            }
            for (auto& r : ya)
                r.respuesta.responder(Json(r.nombre));
            contestadas += static_cast<int>(ya.size());
            std::this_thread::sleep_for(100ms);
        }
        esperar_en_pagina(
            app, "main",
            "window.__rafaga.bien + window.__rafaga.lecturas + window.__rafaga.mal.length >= 72");
        visto = en_pagina(app, "main", "return window.__rafaga;");
        despues = en_pagina(app, "main",
                            "return await window.__QUENLORA__.invoke('anotar_registro', "
                            "{ origen: 'prueba', texto: 'después' }).then(() => 'ok', (e) => e);");
        app.salir(0);
    });
    EXPECT_EQ(codigo, 0);
    ASSERT_TRUE(visto.has_value());
    EXPECT_EQ(visto->at("mal"), Json::array());
    EXPECT_EQ(visto->at("bien"), llamadas_en_rafaga);
    EXPECT_EQ(visto->at("lecturas"), llamadas_en_rafaga / 5);
    EXPECT_EQ(despues, Json("ok"));
    EXPECT_GE(dueno.atendidas(), 2);
}

} // namespace
} // namespace quenlora::prueba

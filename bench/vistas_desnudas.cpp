// The floor of the product-view and bridge measurements: a bare WebKitGTK window with the
// same bench page in its main view, on the same kind of scheme, with the least page object
// (ventana_desnuda.js) whose calls a bare handler answers with null; and bare web views laid
// over it, each loading the entry address a product view would load, from the same local TLS
// sites, shown once loaded. No program, grants, dispatcher, runtime or navigation policy.
//
//   vistas_desnudas apertura|ciclos|puente|carga <times> [per s]   (as banco_vistas)
//
// Run it on a display with a session bus (tests/con-pantalla.sh).

#include <chrono>
#include <future>
#include <thread>

#include "contexto/configuracion.hpp"
#include "esquema_desnudo.hpp"
#include "pagina_banco.hpp"
#include "sitios_banco.hpp"

namespace quenlora::recursos {
const Tabla& tabla_del_banco();
} // namespace quenlora::recursos

namespace {

using namespace quenlora;
using namespace quenlora::banco;
using Reloj = std::chrono::steady_clock;

gboolean contestar(WebKitUserContentManager*, JSCValue* mensaje, WebKitScriptMessageReply* r,
                   void*) {
    JSCValue* valor = jsc_value_new_string(jsc_value_get_context(mensaje), "null");
    webkit_script_message_reply_return_value(r, valor);
    g_object_unref(valor);
    return TRUE;
}

void en_principal(const std::function<void()>& f) {
    std::promise<void> hecho;
    struct Trabajo {
        const std::function<void()>* f;
        std::promise<void>* hecho;
    } trabajo{&f, &hecho};
    g_main_context_invoke(
        nullptr,
        [](void* datos) -> gboolean {
            auto* t = static_cast<Trabajo*>(datos);
            (*t->f)();
            t->hecho->set_value();
            return G_SOURCE_REMOVE;
        },
        &trabajo);
    hecho.get_future().wait();
}

// Bare views over the main view, in the rectangle the bench page gives product views.
class Desnudas {
  public:
    Desnudas(GtkOverlay* capa, WebKitWebContext* contexto, const Sitios& sitios)
        : capa_(capa), contexto_(contexto), sitios_(sitios) {}

    double abrir(const std::string& clave) {
        Abierta* abierta = nullptr;
        en_principal([&] {
            abiertas_.push_back(std::make_unique<Abierta>());
            abierta = abiertas_.back().get();
            abierta->inicio = Reloj::now();
            GtkWidget* w =
                GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", contexto_, nullptr));
            abierta->vista = WEBKIT_WEB_VIEW(w);
            GtkWidget* principal = gtk_bin_get_child(GTK_BIN(capa_));
            gtk_widget_set_halign(w, GTK_ALIGN_START);
            gtk_widget_set_valign(w, GTK_ALIGN_START);
            gtk_widget_set_margin_top(w, 48);
            gtk_widget_set_size_request(w, gtk_widget_get_allocated_width(principal),
                                        gtk_widget_get_allocated_height(principal) - 48);
            gtk_overlay_add_overlay(capa_, w);
            g_signal_connect(w, "load-changed", G_CALLBACK(&Desnudas::al_cargar), abierta);
            webkit_web_view_load_uri(abierta->vista, sitios_.entrada(clave).c_str());
        });
        return abierta->listo.get_future().get();
    }

    void cerrar() {
        en_principal([&] {
            for (auto& a : abiertas_)
                gtk_widget_destroy(GTK_WIDGET(a->vista));
            abiertas_.clear();
        });
    }

  private:
    struct Abierta {
        WebKitWebView* vista = nullptr;
        Reloj::time_point inicio;
        std::promise<double> listo;
    };

    static void al_cargar(WebKitWebView* w, WebKitLoadEvent evento, void* datos) {
        if (evento != WEBKIT_LOAD_FINISHED) return;
        auto* a = static_cast<Abierta*>(datos);
        gtk_widget_show(GTK_WIDGET(w));
        g_signal_handlers_disconnect_by_data(w, a);
        a->listo.set_value(
            std::chrono::duration<double, std::milli>(Reloj::now() - a->inicio).count());
    }

    GtkOverlay* capa_;
    WebKitWebContext* contexto_;
    const Sitios& sitios_;
    std::vector<std::unique_ptr<Abierta>> abiertas_;
};

} // namespace

int main(int argc, char** argv) {
    const auto encargo = banco::empezar_medida(argc, argv);
    if (!encargo) return encargo.error();
    const auto& [modo, veces, por_segundo] = *encargo;
    Sitios sitios;

    gtk_init(&argc, &argv);
    WebKitWebContext* contexto = webkit_web_context_get_default();
    registrar_esquema(contexto, recursos::tabla_del_banco());
    GtkWidget* ventana = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(ventana), configuracion::ventana_principal.ancho,
                                configuracion::ventana_principal.alto);
    GtkWidget* capa = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(ventana), capa);
    GtkWidget* principal = GTK_WIDGET(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", contexto, "user-content-manager",
                     contenido_con_objeto_minimo(G_CALLBACK(contestar)), nullptr));
    gtk_container_add(GTK_CONTAINER(capa), principal);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(principal),
                             std::string(configuracion::ventana_principal.url).c_str());
    gtk_widget_show_all(ventana);

    int codigo = 0;
    std::thread medida([&] {
        {
            Pagina pagina(WEBKIT_WEB_VIEW(principal), en_principal);
            if (!pagina.lista()) fallar("la página no llegó a estar lista");
            Desnudas desnudas(GTK_OVERLAY(capa), contexto, sitios);
            const Aperturas aperturas{
                [&](const std::string& clave) { return desnudas.abrir(clave); },
                [&] { desnudas.cerrar(); }};
            codigo = medir(modo, veces, por_segundo, pagina, en_principal, aperturas) ? 0 : 2;
        }
        g_idle_add(
            [](void*) -> gboolean {
                gtk_main_quit();
                return G_SOURCE_REMOVE;
            },
            nullptr);
    });
    gtk_main();
    medida.join();
    return codigo;
}

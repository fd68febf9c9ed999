#include "plataforma/linux/vista_web_gtk.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "base/ascii.hpp"
#include "contexto/configuracion.hpp"
#include "nucleo/puente.hpp"
#include "plataforma/linux/aplicacion_gtk.hpp"
#include "plataforma/linux/diagnostico.hpp"
#include "plataforma/linux/espera_asincrona.hpp"
#include "plataforma/linux/mensajes_del_puente.hpp"
#include "plataforma/linux/puente.hpp"
#include "plataforma/linux/ventana_gtk.hpp"

namespace quenlora::escritorio {
namespace {

constexpr std::string_view texto_cerrada = "la vista ya no existe";

struct Descarga {
    std::weak_ptr<VistaWebGtk> vista;
    std::string direccion;
    std::optional<std::filesystem::path> destino;
    bool fallida = false;
};

// The page asks for a download: the view's handler may choose where it goes, or refuse it.
gboolean decidir_destino(WebKitDownload* d, char* sugerido, void* datos) {
    auto* e = static_cast<Descarga*>(datos);
    auto vista = e->vista.lock();
    if (!vista) {
        webkit_download_cancel(d);
        return TRUE;
    }
    // The file comes from where the last redirect led: that address is the one judged.
    if (WebKitURIResponse* respuesta = webkit_download_get_response(d))
        if (const char* final = webkit_uri_response_get_uri(respuesta)) e->direccion = final;
    // The name the server or the page suggests, for the handler to clean.
    std::optional<std::filesystem::path> propuesto;
    if (sugerido != nullptr) propuesto = std::filesystem::path(sugerido);
    EventoDescarga evento{EventoDescarga::Fase::pedida, e->direccion, propuesto, false};
    if (!vista->descripcion().al_descargar(evento)) {
        e->vista.reset(); // refused: nothing to report when it ends
        webkit_download_cancel(d);
        return TRUE;
    }
    e->destino = evento.destino;
    if (!e->destino) return FALSE;
    webkit_download_set_destination(d, e->destino->c_str());
    return TRUE;
}

void marcar_fallida(WebKitDownload*, GError*, void* datos) {
    static_cast<Descarga*>(datos)->fallida = true;
}

void terminar_descarga(WebKitDownload* d, void* datos) {
    auto* e = static_cast<Descarga*>(datos);
    auto vista = e->vista.lock();
    if (!vista) return;
    std::optional<std::filesystem::path> destino = e->destino;
    if (const char* real = webkit_download_get_destination(d))
        destino = std::filesystem::path(real);
    EventoDescarga evento{EventoDescarga::Fase::terminada, e->direccion, destino, !e->fallida};
    vista->descripcion().al_descargar(evento);
}

} // namespace

VistaWebGtk::VistaWebGtk(AplicacionGtk& app, std::weak_ptr<VentanaGtk> ventana,
                         DescripcionVista descripcion)
    : app_(app), ventana_(std::move(ventana)),
      descripcion_(std::move(descripcion)), zona_{descripcion_.x, descripcion_.y,
                                                  descripcion_.ancho, descripcion_.alto} {
    contenido_ = webkit_user_content_manager_new();
    // The program's scripts and handlers live in a script world of its own, which page scripts
    // and frames never reach; the page's world gets only its object and the start scripts.
    const std::string mundo(puente::mundo_del_programa);
    auto anadir = [&](const std::string& codigo, const char* en_el_mundo) {
        constexpr auto marcos = WEBKIT_USER_CONTENT_INJECT_TOP_FRAME;
        constexpr auto cuando = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
        WebKitUserScript* script =
            en_el_mundo != nullptr
                ? webkit_user_script_new_for_world(codigo.c_str(), marcos, cuando, en_el_mundo,
                                                   nullptr, nullptr)
                : webkit_user_script_new(codigo.c_str(), marcos, cuando, nullptr, nullptr);
        webkit_user_content_manager_add_script(contenido_, script);
        webkit_user_script_unref(script);
    };
    anadir(puente::script_del_programa(), mundo.c_str());
    if (descripcion_.al_navegar) anadir(script_de_navegacion(), mundo.c_str());
    anadir(puente::script_del_puente(), nullptr);
    for (const auto& codigo : descripcion_.scripts_de_inicio)
        anadir(codigo, nullptr);
    const std::string manejador(puente::nombre_del_manejador);
    webkit_user_content_manager_register_script_message_handler_with_reply(
        contenido_, manejador.c_str(), mundo.c_str());
    g_signal_connect(contenido_, ("script-message-with-reply-received::" + manejador).c_str(),
                     G_CALLBACK(&VistaWebGtk::al_recibir_mensaje), this);
    if (descripcion_.al_navegar) {
        const std::string avisos(manejador_de_navegacion);
        webkit_user_content_manager_register_script_message_handler_in_world(
            contenido_, avisos.c_str(), mundo.c_str());
        g_signal_connect(contenido_, ("script-message-received::" + avisos).c_str(),
                         G_CALLBACK(&VistaWebGtk::al_recibir_aviso), this);
    }

    WebKitSettings* ajustes = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(ajustes, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(ajustes, FALSE);
    if (descripcion_.agente_de_usuario)
        webkit_settings_set_user_agent(ajustes, descripcion_.agente_de_usuario->c_str());

    widget_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context",
                                           app_.perfil().contexto(), "user-content-manager",
                                           contenido_, "settings", ajustes, nullptr));
    g_object_unref(ajustes);
    g_object_ref_sink(widget_);
    g_object_set_data(G_OBJECT(widget_), "quenlora-vista", this);
    if (descripcion_.fondo) {
        const Color& c = *descripcion_.fondo;
        GdkRGBA rgba{c.rojo / 255.0, c.verde / 255.0, c.azul / 255.0, c.alfa / 255.0};
        webkit_web_view_set_background_color(widget_, &rgba);
    }
    g_signal_connect(widget_, "load-changed", G_CALLBACK(&VistaWebGtk::al_cambiar_carga), this);
    g_signal_connect(widget_, "load-failed", G_CALLBACK(&VistaWebGtk::al_fallar_carga), this);
    g_signal_connect(widget_, "notify::uri", G_CALLBACK(&VistaWebGtk::al_cambiar_uri), this);
    g_signal_connect(widget_, "decide-policy", G_CALLBACK(&VistaWebGtk::al_decidir), this);
    g_signal_connect(widget_, "create", G_CALLBACK(&VistaWebGtk::al_crear), this);
    g_signal_connect(widget_, "destroy", G_CALLBACK(&VistaWebGtk::al_destruir), this);
    g_signal_connect(widget_, "web-process-terminated",
                     G_CALLBACK(&VistaWebGtk::al_terminar_proceso), this);
    g_signal_connect(widget_, "load-failed-with-tls-errors",
                     G_CALLBACK(&VistaWebGtk::al_fallar_certificado), this);
    // Seen before WebKit hands the input to the page, so the navigations it causes carry it.
    for (const char* entrada : {"button-press-event", "key-press-event", "touch-event"})
        g_signal_connect(widget_, entrada, G_CALLBACK(&VistaWebGtk::al_recibir_entrada), this);
}

VistaWebGtk::~VistaWebGtk() {
    g_signal_handlers_disconnect_by_data(contenido_, this);
    g_signal_handlers_disconnect_by_data(widget_, this);
    g_object_set_data(G_OBJECT(widget_), "quenlora-vista", nullptr);
    // The last holder of a closed view may be a task on another thread; WebKit's objects go on
    // the main thread only.
    auto soltar = [widget = widget_, contenido = contenido_, destruir = !cerrada()] {
        if (destruir) gtk_widget_destroy(GTK_WIDGET(widget));
        g_object_unref(widget);
        g_object_unref(contenido);
    };
    if (app_.es_hilo_principal())
        soltar();
    else
        app_.hilo().publicar(soltar);
}

void VistaWebGtk::cargar() {
    webkit_web_view_load_uri(widget_, descripcion_.direccion.c_str());
}

void VistaWebGtk::cargar_texto(const std::string& html, const std::string& direccion) {
    webkit_web_view_load_html(widget_, html.c_str(), direccion.c_str());
}

bool VistaWebGtk::cerrada() const {
    std::lock_guard l(m_);
    return cerrada_;
}

void VistaWebGtk::entregar(std::string_view evento, const Json& carga) {
    if (cerrada() || !documento_.escucha(evento)) return;
    const std::string script = puente::script_de_entrega(evento, carga);
    const std::string mundo(puente::mundo_del_programa);
    webkit_web_view_evaluate_javascript(widget_, script.c_str(), -1, mundo.c_str(), nullptr,
                                        nullptr, nullptr, nullptr);
}

void VistaWebGtk::al_cambiar_carga(WebKitWebView* w, WebKitLoadEvent evento, void* datos) {
    auto* yo = static_cast<VistaWebGtk*>(datos);
    const char* uri = webkit_web_view_get_uri(w);
    const std::string direccion = uri != nullptr ? uri : "";
    switch (evento) {
    case WEBKIT_LOAD_STARTED:
        yo->comprometida_ = false;
        break;
    case WEBKIT_LOAD_REDIRECTED:
        break;
    case WEBKIT_LOAD_COMMITTED:
        // A new document: its address now decides its calls, and it listens to nothing yet.
        yo->documento_.confirmar(direccion);
        yo->comprometida_ = true;
        // Reported only now: a navigation refused or cancelled before its document came is no
        // page load (the page that stays would otherwise be told it loaded again).
        if (yo->descripcion_.al_cargar)
            yo->descripcion_.al_cargar(EventoCarga{FaseDeCarga::empezada, direccion});
        break;
    case WEBKIT_LOAD_FINISHED:
        // What was decided for this load decides nothing for a later one. (The view's address
        // still names the old page when a link's load starts, so the start cannot tell.)
        yo->decidida_.clear();
        if (std::exchange(yo->comprometida_, false) && yo->descripcion_.al_cargar)
            yo->descripcion_.al_cargar(EventoCarga{FaseDeCarga::terminada, direccion});
        break;
    }
}

void VistaWebGtk::al_cambiar_uri(GObject* w, GParamSpec*, void* datos) {
    auto* yo = static_cast<VistaWebGtk*>(datos);
    const char* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(w));
    if (uri == nullptr) return;
    // The address moves as soon as a navigation starts, before its document is committed; only
    // a change within the committed document's origin (a fragment, the history API) is the
    // document's own.
    const std::string confirmada = yo->documento_.direccion();
    if (!confirmada.empty() && puente::mismo_origen(confirmada, uri)) yo->documento_.mover(uri);
}

namespace {

// Schemes whose documents WebKit loads itself and answers with a response.
bool se_decide_en_la_respuesta(std::string_view direccion) {
    for (std::string_view esquema : {"https:", "data:", "blob:", "about:"})
        if (ascii::empieza_sin_mayusculas(direccion, esquema)) return true;
    return false;
}

// WebKit asks the navigation policy for the navigations of every frame and does not say which
// frame navigates. A redirect carries its request's destination; a link or form of the top
// document comes announced by its start script (the notice arrives first: both travel in order
// on the web process's one connection). Any other first request (a script's own navigation)
// is told apart only by the response policy, so a navigation to a scheme that gets a response
// is then decided when the main frame's response comes, or when its load fails (sub-frames
// load freely); one to a scheme WebKit does not load (mailto:, tel:, the program's links) or
// to http (refused before any byte is sent in clear), or to an address the view's owner says
// must never be requested, is decided at once.
enum class Marco : std::uint8_t { principal, secundario, desconocido };

Marco marco_de(WebKitNavigationAction* accion) {
    if (!webkit_navigation_action_is_redirect(accion)) return Marco::desconocido;
    SoupMessageHeaders* cabeceras =
        webkit_uri_request_get_http_headers(webkit_navigation_action_get_request(accion));
    const char* destino =
        cabeceras != nullptr ? soup_message_headers_get_one(cabeceras, "Sec-Fetch-Dest") : nullptr;
    if (destino == nullptr) return Marco::desconocido;
    return std::string_view(destino) == "document" ? Marco::principal : Marco::secundario;
}

} // namespace

bool VistaWebGtk::navegar_puede(const std::string& direccion, bool por_la_persona) {
    return !descripcion_.al_navegar ||
           descripcion_.al_navegar(navegacion(direccion, por_la_persona));
}

Navegacion VistaWebGtk::navegacion(const std::string& direccion, bool por_la_persona) const {
    return {direccion, por_la_persona, por_la_persona ? gesto_ : 0};
}

gboolean VistaWebGtk::al_recibir_entrada(GtkWidget*, GdkEvent* evento, void* datos) {
    if (evento->type == GDK_TOUCH_UPDATE || evento->type == GDK_TOUCH_END ||
        evento->type == GDK_TOUCH_CANCEL)
        return FALSE;
    // A time stamp of 0 would read as no input at all.
    static_cast<VistaWebGtk*>(datos)->gesto_ =
        std::max<std::uint32_t>(gdk_event_get_time(evento), 1);
    return FALSE;
}

void VistaWebGtk::al_recibir_aviso(WebKitUserContentManager*, WebKitJavascriptResult* aviso,
                                   void* datos) {
    auto* yo = static_cast<VistaWebGtk*>(datos);
    // Only the program's own script reaches this handler; it posts a text: a mark, then the
    // address (at most three bytes for each UTF-16 unit) or its digest.
    JSCValue* valor = webkit_javascript_result_get_js_value(aviso);
    if (auto texto = texto_del_mensaje(valor, aviso_entero.size() + 3 * maximo_direccion_avisada))
        yo->avisos_.anotar(*texto, std::chrono::steady_clock::now());
}

// The backstop for a main-frame navigation left for its answer that got none (a host that is
// down, a certificate refused): a refused one shows no error page in place of the product.
// A page the view does take that cannot be reached is told to the view's owner, which says
// so in the person's language, instead of WebKit's own error page.
gboolean VistaWebGtk::al_fallar_carga(WebKitWebView*, WebKitLoadEvent, char* uri, GError* error,
                                      void* datos) {
    auto* yo = static_cast<VistaWebGtk*>(datos);
    if (uri == nullptr ||
        g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        g_error_matches(error, WEBKIT_POLICY_ERROR,
                        WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
        return FALSE;
    if (yo->rechazada_sin_respuesta(uri)) return TRUE;
    // What WebKit refused by its own policy is no failure to reach the page; a network, TLS or
    // resolver error of any library is.
    if (error->domain == WEBKIT_POLICY_ERROR || !yo->descripcion_.al_fallar) return FALSE;
    yo->descripcion_.al_fallar(FalloDeVista::sin_conexion);
    return TRUE;
}

bool VistaWebGtk::rechazada_sin_respuesta(const std::string& direccion) {
    if (comprometida_ || decidida_ == direccion) return false;
    return !navegar_puede(direccion, avisos_.por_la_persona(direccion));
}

bool VistaWebGtk::decidir_respuesta(WebKitResponsePolicyDecision* respuesta) {
    if (!webkit_response_policy_decision_is_main_frame_main_resource(respuesta)) return false;
    const char* uri =
        webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(respuesta));
    std::string direccion = uri != nullptr ? uri : "";
    // Already decided before its request or when its redirect came.
    if (std::exchange(decidida_, std::string()) == direccion) return false;
    if (!navegar_puede(direccion, avisos_.por_la_persona(direccion))) {
        webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(respuesta));
        return true;
    }
    return false;
}

gboolean VistaWebGtk::al_decidir(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType tipo, void* datos) {
    auto* yo = static_cast<VistaWebGtk*>(datos);
    if (tipo == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
        return yo->decidir_respuesta(WEBKIT_RESPONSE_POLICY_DECISION(decision)) ? TRUE : FALSE;
    auto* navegacion = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* accion =
        webkit_navigation_policy_decision_get_navigation_action(navegacion);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(accion));
    const std::string direccion = uri != nullptr ? uri : "";
    const bool por_la_persona = webkit_navigation_action_is_user_gesture(accion);
    if (tipo == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        // The program never opens a window for a page; it may do something else with it.
        if (yo->descripcion_.al_pedir_ventana)
            yo->descripcion_.al_pedir_ventana(yo->navegacion(direccion, por_la_persona));
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    // WebKit does not tell a frame's navigation from the top level's here, so a view held to
    // its origin loads nothing from elsewhere, frames included.
    if (yo->descripcion_.origen_fijo &&
        !puente::mismo_origen(*yo->descripcion_.origen_fijo, direccion)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    Marco marco = marco_de(accion);
    if (marco == Marco::secundario) return FALSE;
    if (marco == Marco::desconocido &&
        yo->avisos_.tomar(direccion, std::chrono::steady_clock::now()))
        marco = Marco::principal;
    const bool antes_de_pedir = yo->descripcion_.decidir_antes_de_pedir &&
                                yo->descripcion_.decidir_antes_de_pedir(direccion);
    if (marco == Marco::desconocido && se_decide_en_la_respuesta(direccion) && !antes_de_pedir) {
        yo->avisos_.dejar_para_la_respuesta(direccion, por_la_persona);
        return FALSE;
    }
    // Decided now without knowing its frame. A link of the program acts in the program as the
    // person would, so only the top document's own click (announced by its start script)
    // counts as the person's; an outside program (mail, phone) opens on the engine's gesture,
    // as a browser would open it, whichever frame or handler the click went through.
    const bool del_programa = ascii::empieza_sin_mayusculas(
        direccion, std::string(configuracion::esquema_de_enlaces) + ":");
    if (!yo->navegar_puede(direccion,
                           por_la_persona && (marco == Marco::principal || !del_programa))) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (marco == Marco::principal) yo->decidida_ = direccion;
    return FALSE;
}

void VistaWebGtk::al_terminar_proceso(WebKitWebView*, WebKitWebProcessTerminationReason motivo,
                                      void* datos) {
    auto* yo = static_cast<VistaWebGtk*>(datos);
    const char* por = motivo == WEBKIT_WEB_PROCESS_CRASHED ? "falló"
                      : motivo == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                          ? "pasó su límite de memoria"
                          : "lo terminó el programa";
    anotar_diagnostico(G_LOG_LEVEL_WARNING, "el proceso web de la vista " +
                                                yo->descripcion_.etiqueta + " terminó: " + por);
    if (yo->descripcion_.al_fallar) yo->descripcion_.al_fallar(FalloDeVista::proceso_terminado);
}

gboolean VistaWebGtk::al_fallar_certificado(WebKitWebView*, char* uri, GTlsCertificate*,
                                            GTlsCertificateFlags, void* datos) {
    auto* yo = static_cast<VistaWebGtk*>(datos);
    // A navigation the view does not take (another site, reached by a script's own
    // navigation) is no failure of its page.
    if (uri != nullptr && yo->rechazada_sin_respuesta(uri)) return TRUE;
    if (!yo->descripcion_.al_fallar) return FALSE;
    // Handled: no exception is ever made for the certificate, and WebKit's own error page (in
    // English, whatever the person reads) is not shown; the view's owner says what happened.
    yo->descripcion_.al_fallar(FalloDeVista::certificado_no_valido);
    return TRUE;
}

// A page's window.open() comes here, not through the new-window policy: it goes to the view's
// owner as a request for a new window, and none is ever made.
GtkWidget* VistaWebGtk::al_crear(WebKitWebView*, WebKitNavigationAction* accion, void* datos) {
    auto* yo = static_cast<VistaWebGtk*>(datos);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(accion));
    const bool por_la_persona = webkit_navigation_action_is_user_gesture(accion) != FALSE;
    if (uri != nullptr && yo->descripcion_.al_pedir_ventana)
        yo->descripcion_.al_pedir_ventana(yo->navegacion(uri, por_la_persona));
    return nullptr;
}

void VistaWebGtk::al_destruir(GtkWidget*, void* datos) {
    auto* yo = static_cast<VistaWebGtk*>(datos);
    {
        std::lock_guard l(yo->m_);
        if (yo->cerrada_) return;
        yo->cerrada_ = true;
    }
    // Its document's calls that still wait, and their answers, go nowhere now.
    yo->documento_.cerrar();
    yo->app_.olvidar_vista(*yo);
}

gboolean VistaWebGtk::al_recibir_mensaje(WebKitUserContentManager*, JSCValue* valor,
                                         WebKitScriptMessageReply* respuesta, void* datos) {
    auto* yo = static_cast<VistaWebGtk*>(datos);
    recibir_mensaje(yo->app_, *yo, valor, respuesta);
    return TRUE;
}

VistaWeb::Hecho VistaWebGtk::operar(std::function<Hecho()> operacion) {
    return app_.hilo().ejecutar([this, operacion = std::move(operacion)]() -> Hecho {
        if (cerrada()) return std::unexpected(std::string(texto_cerrada));
        return operacion();
    });
}

std::string VistaWebGtk::etiqueta_de_ventana() const {
    auto v = ventana_.lock();
    return v ? v->etiqueta() : std::string();
}

std::expected<std::shared_ptr<Ventana>, std::string> VistaWebGtk::ventana() {
    auto v = ventana_.lock();
    if (!v) return std::unexpected(std::string("la ventana ya no existe"));
    return std::shared_ptr<Ventana>(v);
}

std::expected<std::string, std::string> VistaWebGtk::direccion() {
    if (cerrada()) return std::unexpected(std::string(texto_cerrada));
    return documento_.direccion();
}

VistaWeb::Hecho VistaWebGtk::navegar(const std::string& direccion) {
    return operar([this, direccion]() -> Hecho {
        webkit_web_view_load_uri(widget_, direccion.c_str());
        return {};
    });
}

VistaWeb::Hecho VistaWebGtk::recargar() {
    return operar([this]() -> Hecho {
        webkit_web_view_reload(widget_);
        return {};
    });
}

VistaWeb::Hecho VistaWebGtk::atras() {
    return operar([this]() -> Hecho {
        if (!webkit_web_view_can_go_back(widget_))
            return std::unexpected(std::string("no hay página anterior"));
        webkit_web_view_go_back(widget_);
        return {};
    });
}

VistaWeb::Hecho VistaWebGtk::ejecutar_script(const std::string& codigo) {
    return operar([this, codigo]() -> Hecho {
        webkit_web_view_evaluate_javascript(widget_, codigo.c_str(),
                                            static_cast<gssize>(codigo.size()), nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
        return {};
    });
}

VistaWeb::Hecho VistaWebGtk::mostrar() {
    return operar([this]() -> Hecho {
        gtk_widget_show(GTK_WIDGET(widget_));
        return {};
    });
}

VistaWeb::Hecho VistaWebGtk::ocultar() {
    return operar([this]() -> Hecho {
        gtk_widget_hide(GTK_WIDGET(widget_));
        return {};
    });
}

VistaWeb::Hecho VistaWebGtk::enfocar() {
    return operar([this]() -> Hecho {
        gtk_widget_grab_focus(GTK_WIDGET(widget_));
        return {};
    });
}

VistaWeb::Hecho VistaWebGtk::cerrar() {
    return operar([this]() -> Hecho {
        gtk_widget_destroy(GTK_WIDGET(widget_));
        return {};
    });
}

VistaWeb::Hecho VistaWebGtk::fijar_posicion(std::int32_t x, std::int32_t y) {
    return operar([this, x, y]() -> Hecho {
        zona_.x = x;
        zona_.y = y;
        gtk_widget_queue_resize(GTK_WIDGET(widget_));
        return {};
    });
}

VistaWeb::Hecho VistaWebGtk::fijar_tamano(std::uint32_t ancho, std::uint32_t alto) {
    return operar([this, ancho, alto]() -> Hecho {
        zona_.ancho = ancho;
        zona_.alto = alto;
        gtk_widget_queue_resize(GTK_WIDGET(widget_));
        return {};
    });
}

VistaWeb::Hecho VistaWebGtk::fijar_zoom(double factor) {
    if (!std::isfinite(factor) || factor <= 0)
        return std::unexpected(std::string("factor de zoom no válido"));
    return operar([this, factor]() -> Hecho {
        webkit_web_view_set_zoom_level(widget_, factor);
        return {};
    });
}

std::expected<std::vector<Cookie>, std::string> VistaWebGtk::cookies(const std::string& direccion) {
    if (cerrada()) return std::unexpected(std::string(texto_cerrada));
    return esperar_asincrono<std::vector<Cookie>>(app_.hilo(), [this, direccion](auto al_terminar) {
        app_.perfil().cookies(direccion, std::move(al_terminar));
    });
}

VistaWeb::Hecho VistaWebGtk::borrar_datos_de_navegacion() {
    if (cerrada()) return std::unexpected(std::string(texto_cerrada));
    auto hecho = esperar_asincrono<bool>(app_.hilo(), [this](auto al_terminar) {
        app_.perfil().borrar_todo([al_terminar](std::expected<void, std::string> r) {
            if (r)
                al_terminar(true);
            else
                al_terminar(std::unexpected(r.error()));
        });
    });
    if (!hecho) return std::unexpected(hecho.error());
    return {};
}

void VistaWebGtk::atender_descarga(WebKitDownload* descarga) {
    if (!descripcion_.al_descargar) return;
    WebKitURIRequest* peticion = webkit_download_get_request(descarga);
    auto* estado = new Descarga{weak_from_this(), webkit_uri_request_get_uri(peticion), {}, false};
    g_object_set_data_full(G_OBJECT(descarga), "quenlora-descarga", estado,
                           [](void* d) { delete static_cast<Descarga*>(d); });
    g_signal_connect(descarga, "decide-destination", G_CALLBACK(&decidir_destino), estado);
    g_signal_connect(descarga, "failed", G_CALLBACK(&marcar_fallida), estado);
    g_signal_connect(descarga, "finished", G_CALLBACK(&terminar_descarga), estado);
}

} // namespace quenlora::escritorio

#pragma once
// A WebKitGTK web view of the program, in the shared profile. Its document (committed address,
// listened events, the bridge script's secret) follows what WebKit commits.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <webkit2/webkit2.h>

#include "base/json.hpp"
#include "plataforma/linux/avisos_de_navegacion.hpp"
#include "plataforma/vista_web.hpp"

namespace quenlora::escritorio {

class AplicacionGtk;
class VentanaGtk;

class VistaWebGtk final : public VistaWeb, public std::enable_shared_from_this<VistaWebGtk> {
  public:
    // On the main thread. Starts loading `descripcion.direccion` once placed in a window.
    VistaWebGtk(AplicacionGtk& app, std::weak_ptr<VentanaGtk> ventana,
                DescripcionVista descripcion);
    ~VistaWebGtk() override;
    VistaWebGtk(const VistaWebGtk&) = delete;
    VistaWebGtk& operator=(const VistaWebGtk&) = delete;

    std::string etiqueta() const override { return descripcion_.etiqueta; }
    std::string etiqueta_de_ventana() const override;
    std::expected<std::shared_ptr<Ventana>, std::string> ventana() override;
    std::expected<std::string, std::string> direccion() override;
    DocumentoDeLaVista& documento() override { return documento_; }
    Hecho navegar(const std::string& direccion) override;
    Hecho recargar() override;
    Hecho atras() override;
    Hecho ejecutar_script(const std::string& codigo) override;
    Hecho mostrar() override;
    Hecho ocultar() override;
    Hecho enfocar() override;
    Hecho cerrar() override;
    Hecho fijar_posicion(std::int32_t x, std::int32_t y) override;
    Hecho fijar_tamano(std::uint32_t ancho, std::uint32_t alto) override;
    Hecho fijar_zoom(double factor) override;
    std::expected<std::vector<Cookie>, std::string> cookies(const std::string& direccion) override;
    Hecho borrar_datos_de_navegacion() override;

    // --- For the shell, on the main thread ---
    WebKitWebView* widget() const { return widget_; }
    std::shared_ptr<VentanaGtk> ventana_gtk() const { return ventana_.lock(); }
    bool cerrada() const;
    // Hands an event to the page when it listens to it.
    void entregar(std::string_view evento, const Json& carga);
    const DescripcionVista& descripcion() const { return descripcion_; }
    // Placement in the window, in physical pixels.
    struct Zona {
        std::int32_t x = 0, y = 0;
        std::uint32_t ancho = 0, alto = 0;
    };
    Zona zona() const { return zona_; }
    // Starts the first load; called once the window holds the view. On the main thread.
    void cargar();
    // Shows `html`, a page of the program's own, as the document at `direccion`. On the main
    // thread.
    void cargar_texto(const std::string& html, const std::string& direccion);
    // A download that this view's page started.
    void atender_descarga(WebKitDownload* descarga);

  private:
    Hecho operar(std::function<Hecho()> operacion);
    static void al_cambiar_carga(WebKitWebView* w, WebKitLoadEvent evento, void* yo);
    static void al_cambiar_uri(GObject* w, GParamSpec*, void* yo);
    static gboolean al_fallar_carga(WebKitWebView* w, WebKitLoadEvent evento, char* direccion,
                                    GError* error, void* yo);
    static void al_recibir_aviso(WebKitUserContentManager* m, WebKitJavascriptResult* aviso,
                                 void* yo);
    // Asks the handler about a main-frame navigation; true lets it go.
    bool navegar_puede(const std::string& direccion, bool por_la_persona);
    // A main-frame navigation left for its answer that got none: whether the handler, asked
    // now, refuses it (then it shows nothing in place of the page).
    bool rechazada_sin_respuesta(const std::string& direccion);
    // The navigation as its handler reads it, with the person's last input when they started it.
    Navegacion navegacion(const std::string& direccion, bool por_la_persona) const;
    // A main frame's answer: true when the handler refused it here (it is then ignored).
    bool decidir_respuesta(WebKitResponsePolicyDecision* respuesta);
    static gboolean al_decidir(WebKitWebView* w, WebKitPolicyDecision* decision,
                               WebKitPolicyDecisionType tipo, void* yo);
    static GtkWidget* al_crear(WebKitWebView* w, WebKitNavigationAction* accion, void* yo);
    static void al_destruir(GtkWidget* w, void* yo);
    static void al_terminar_proceso(WebKitWebView* w, WebKitWebProcessTerminationReason, void* yo);
    static gboolean al_fallar_certificado(WebKitWebView* w, char* direccion, GTlsCertificate*,
                                          GTlsCertificateFlags, void* yo);
    static gboolean al_recibir_mensaje(WebKitUserContentManager* m, JSCValue* valor,
                                       WebKitScriptMessageReply* respuesta, void* yo);
    static gboolean al_recibir_entrada(GtkWidget* w, GdkEvent* evento, void* yo);

    AplicacionGtk& app_;
    std::weak_ptr<VentanaGtk> ventana_;
    DescripcionVista descripcion_;
    DocumentoDeLaVista documento_;
    WebKitUserContentManager* contenido_ = nullptr;
    WebKitWebView* widget_ = nullptr;
    Zona zona_;
    // The address of the main frame's last navigation or redirect that the navigation handler
    // let through before its request, so that its answer is not decided a second time. Main
    // thread only, like the two below.
    std::string decidida_;
    AvisosDeNavegacion avisos_;
    // The main frame's current load has shown a document; one that ends before is not reported.
    bool comprometida_ = false;
    // The person's last input into the view (`Navegacion::gesto`).
    std::uint32_t gesto_ = 0;

    mutable std::mutex m_;
    bool cerrada_ = false;
};

} // namespace quenlora::escritorio

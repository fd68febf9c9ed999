#pragma once
// The running application on GTK 3 and WebKitGTK 4.1: its windows and web views, the shared
// browsing profile, events to listening pages, the main loop and its exit code, and the
// platform services.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "base/protegido.hpp"
#include "contexto/recursos.hpp"
#include "plataforma/aplicacion.hpp"
#include "plataforma/linux/hilo_principal_gtk.hpp"
#include "plataforma/linux/perfil.hpp"
#include "plataforma/linux/ventana_gtk.hpp"
#include "plataforma/linux/vista_web_gtk.hpp"
#include "plataforma/llamada.hpp"

namespace quenlora::escritorio {

struct OpcionesDeAplicacion {
    // The embedded interface, served on the internal scheme; lives for the whole run.
    const recursos::Tabla* tabla = nullptr;
    Carpetas carpetas;
    Entorno entorno;
    std::vector<std::string> argumentos;           // the process's command line
    std::string directorio;                        // its working directory
    std::optional<std::filesystem::path> programa; // its executable, as started
    std::optional<Icono> icono;
    // Every command call that passed the grants, own or of the shell.
    std::function<bool(Llamada&)> despachar;
};

class AplicacionGtk final : public Aplicacion {
  public:
    // On the main thread, after GTK was initialised.
    AplicacionGtk(OpcionesDeAplicacion opciones, EstadosGestionados estados,
                  std::shared_ptr<HiloPrincipalGtk> hilo);
    ~AplicacionGtk() override;

    // --- For the shell and its parts ---
    HiloPrincipalGtk& hilo();
    Perfil& perfil() { return *perfil_; }
    // The window configured as the main one: the entry page, transparent, with its sizes.
    std::expected<std::shared_ptr<VentanaGtk>, std::string> crear_ventana_principal();
    std::shared_ptr<VentanaGtk> ventana_gtk(std::string_view etiqueta);
    std::shared_ptr<VistaWebGtk> vista_gtk(std::string_view etiqueta);
    // Called from the widget's destroy signal; the object itself goes once that callback has
    // returned, so that a program that keeps opening and closing views does not keep them all.
    void olvidar_vista(const VistaWebGtk& vista) {
        retirar(vista);
        soltar_despues();
    }
    void olvidar_ventana(const VentanaGtk& ventana) {
        retirar(ventana);
        soltar_despues();
    }
    // Runs the main loop until an exit is requested and answers the exit code.
    int ejecutar_bucle();
    bool reinicio_pedido() const;

    // The panel's client: the process's shared one, or the one set here (a test's double of
    // the panel is signed by the test's own authority).
    std::expected<ClienteHttp, std::string> cliente_http() override;
    void fijar_cliente_http(std::optional<ClienteHttp> cliente);

  private:
    // Queued work runs from the main loop, after the callback that queued it; once the queue is
    // closed, at the end, the retired objects wait for `destruir_ventanas`.
    void soltar_despues() {
        hilo_principal().publicar([this] { soltar_retiradas(); });
    }
    std::expected<std::shared_ptr<Ventana>, std::string>
    abrir_ventana(DescripcionVentana descripcion) override;
    std::expected<std::shared_ptr<VistaWeb>, std::string>
    abrir_vista(const std::shared_ptr<Ventana>& madre, DescripcionVista descripcion) override;
    Hecho entregar(const std::optional<std::string>& destino, std::string_view evento,
                   const Json& carga) override;
    void terminar_bucle(int codigo) override;
    void reiniciar_programa() override;

    std::expected<std::shared_ptr<VentanaGtk>, std::string>
    crear_ventana_de_interfaz(DescripcionVentana descripcion, FormaDeVentana forma);
    void terminar_en_hilo_principal(int codigo);

    OpcionesDeAplicacion opciones_;
    std::unique_ptr<Perfil> perfil_;
    GMainLoop* bucle_ = nullptr;
    std::optional<int> codigo_;
    bool reinicio_ = false;
    std::vector<guint> fuentes_de_senales_; // SIGINT and SIGTERM, watched from the main loop
    Protegido<std::optional<ClienteHttp>> cliente_http_;
};

} // namespace quenlora::escritorio

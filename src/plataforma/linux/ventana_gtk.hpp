#pragma once
// A GTK window of the program. Its own web view (same label) fills it; other web views (the
// products) lie over it, each at a rectangle given in physical pixels of the client area.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "plataforma/ventana.hpp"

namespace quenlora::escritorio {

class AplicacionGtk;
class VistaWebGtk;

// How the window starts, beyond what a `DescripcionVentana` says.
struct FormaDeVentana {
    bool transparente = false; // the page's unpainted parts show what lies behind the window
    bool visible = true;
};

class VentanaGtk final : public Ventana, public std::enable_shared_from_this<VentanaGtk> {
  public:
    // On the main thread.
    VentanaGtk(AplicacionGtk& app, const DescripcionVentana& descripcion, FormaDeVentana forma);
    ~VentanaGtk() override;
    VentanaGtk(const VentanaGtk&) = delete;
    VentanaGtk& operator=(const VentanaGtk&) = delete;

    std::string etiqueta() const override { return etiqueta_; }
    Hecho mostrar() override;
    Hecho ocultar() override;
    Hecho desminimizar() override;
    Hecho enfocar() override;
    Hecho cerrar() override;
    Hecho destruir() override;
    std::expected<bool, std::string> esta_visible() override;
    std::expected<bool, std::string> esta_en_pantalla_completa() override;
    Hecho fijar_pantalla_completa(bool activa) override;
    void al_evento(std::function<void(EventoVentana&)> manejador) override;
    // The variant of the frame that the window manager draws (X11); elsewhere the frame
    // follows the system.
    Hecho fijar_tema(std::optional<std::string> tema) override;
    // No backdrop material exists here: applying one fails, removing one does nothing.
    Hecho aplicar_mica(bool oscuro) override;
    Hecho quitar_mica() override;
    Hecho aplicar_acrilico(Color tinte) override;
    Hecho quitar_acrilico() override;

    // --- For the shell, on the main thread ---
    GtkWindow* widget() const { return ventana_; }
    bool destruida() const;
    // The window's own web view fills it; the others lie over it at their zone.
    void poner_vista_propia(const std::shared_ptr<VistaWebGtk>& vista);
    void poner_vista_encima(const std::shared_ptr<VistaWebGtk>& vista);
    std::optional<std::string> tema() const { return tema_; }

  private:
    Hecho operar(std::function<Hecho()> operacion);
    void repartir(EventoVentana& evento);
    static gboolean al_pedir_cierre(GtkWidget*, GdkEvent*, void* yo);
    static void al_destruir(GtkWidget*, void* yo);
    static gboolean al_cambiar_estado(GtkWidget*, GdkEventWindowState* e, void* yo);
    static gboolean al_configurar(GtkWidget*, GdkEventConfigure* e, void* yo);
    static gboolean al_enfocar(GtkWidget*, GdkEvent*, void* yo);
    static gboolean al_desenfocar(GtkWidget*, GdkEvent*, void* yo);
    static gboolean al_situar(GtkOverlay*, GtkWidget* hijo, GdkRectangle* zona, void* yo);

    AplicacionGtk& app_;
    std::string etiqueta_;
    GtkWindow* ventana_ = nullptr;
    GtkOverlay* capas_ = nullptr;
    std::optional<std::string> tema_;
    int x_ = 0, y_ = 0, ancho_ = 0, alto_ = 0;
    bool minimizada_ = false;
    bool completa_ = false;

    mutable std::mutex m_;
    std::vector<std::function<void(EventoVentana&)>> manejadores_;
    bool destruida_ = false;
};

} // namespace quenlora::escritorio

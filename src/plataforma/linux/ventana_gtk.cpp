/*
 * Wraps one GTK toplevel window holding an overlay: the page's own web view is its main child and
 * other views float above it at zones given in physical pixels. GTK signals update cached state
 * (position, size, minimised, full screen) and fan out as window events to handlers registered
 * with al_evento; a mutex guards only the destroyed flag and the handler list. Public operations
 * run on the main thread through operar, which fails with texto_destruida once the window is gone.
 */
#include "plataforma/linux/ventana_gtk.hpp"

#include <gdk/gdkx.h>

#include "plataforma/linux/aplicacion_gtk.hpp"
#include "plataforma/linux/vista_web_gtk.hpp"

namespace quenlora::escritorio {
namespace {

constexpr std::string_view texto_destruida = "la ventana ya no existe";

void aplicar_variante(GtkWindow* ventana, const std::optional<std::string>& tema) {
    // Before the window is realized there is no GdkWindow and nothing is applied; the realize
    // handler applies the stored theme then.
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(ventana));
    // The frame is drawn by the window manager on X11, which reads the variant from the
    // window; elsewhere the frame follows the system.
    if (gdk == nullptr || !GDK_IS_X11_WINDOW(gdk)) return;
    gdk_x11_window_set_theme_variant(gdk, const_cast<char*>(tema ? tema->c_str() : ""));
}

} // namespace

VentanaGtk::VentanaGtk(AplicacionGtk& app, const DescripcionVentana& descripcion,
                       FormaDeVentana forma)
    : app_(app), etiqueta_(descripcion.etiqueta) {
    ventana_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    // An extra reference keeps the GtkWindow object alive after GTK destroys the widget, so the
    // destructor can still disconnect from it and unref it.
    g_object_ref(ventana_);
    gtk_window_set_title(ventana_, descripcion.titulo.c_str());
    gtk_window_set_default_size(ventana_, static_cast<int>(descripcion.ancho),
                                static_cast<int>(descripcion.alto));
    // Minimum hints are set only when some minimum is non-zero; an axis left at 0 then gets a
    // minimum of 0.
    if (descripcion.ancho_minimo > 0 || descripcion.alto_minimo > 0) {
        GdkGeometry geometria{};
        geometria.min_width = static_cast<int>(descripcion.ancho_minimo);
        geometria.min_height = static_cast<int>(descripcion.alto_minimo);
        gtk_window_set_geometry_hints(ventana_, nullptr, &geometria, GDK_HINT_MIN_SIZE);
    }
    if (descripcion.siempre_encima) gtk_window_set_keep_above(ventana_, TRUE);
    if (descripcion.centrada) gtk_window_set_position(ventana_, GTK_WIN_POS_CENTER);
    // A transparent window takes the screen's RGBA visual when it has one and paints its own
    // background.
    if (forma.transparente) {
        if (GdkVisual* visual =
                gdk_screen_get_rgba_visual(gtk_widget_get_screen(GTK_WIDGET(ventana_))))
            gtk_widget_set_visual(GTK_WIDGET(ventana_), visual);
        gtk_widget_set_app_paintable(GTK_WIDGET(ventana_), TRUE);
    }

    // The overlay's floating reference is sunk and kept, so it outlives the window's destruction
    // until the destructor unrefs it.
    capas_ = GTK_OVERLAY(g_object_ref_sink(gtk_overlay_new()));
    gtk_container_add(GTK_CONTAINER(ventana_), GTK_WIDGET(capas_));
    gtk_widget_show(GTK_WIDGET(capas_));
    // Asked by the overlay for each floating child's place; see al_situar.
    g_signal_connect(capas_, "get-child-position", G_CALLBACK(&VentanaGtk::al_situar), this);

    g_signal_connect(ventana_, "delete-event", G_CALLBACK(&VentanaGtk::al_pedir_cierre), this);
    g_signal_connect(ventana_, "destroy", G_CALLBACK(&VentanaGtk::al_destruir), this);
    g_signal_connect(ventana_, "window-state-event", G_CALLBACK(&VentanaGtk::al_cambiar_estado),
                     this);
    g_signal_connect(ventana_, "configure-event", G_CALLBACK(&VentanaGtk::al_configurar), this);
    g_signal_connect(ventana_, "focus-in-event", G_CALLBACK(&VentanaGtk::al_enfocar), this);
    g_signal_connect(ventana_, "focus-out-event", G_CALLBACK(&VentanaGtk::al_desenfocar), this);
    g_signal_connect(ventana_, "realize", G_CALLBACK(+[](GtkWidget* w, void* yo) {
                         aplicar_variante(GTK_WINDOW(w), static_cast<VentanaGtk*>(yo)->tema_);
                     }),
                     this);
    // A window created hidden waits for mostrar.
    if (forma.visible) gtk_widget_show(GTK_WIDGET(ventana_));
}

VentanaGtk::~VentanaGtk() {
    // Handlers go first so that destroying the widget below cannot reach al_destruir with an
    // object that is being torn down.
    g_signal_handlers_disconnect_by_data(capas_, this);
    g_signal_handlers_disconnect_by_data(ventana_, this);
    if (!destruida()) gtk_widget_destroy(GTK_WIDGET(ventana_));
    g_object_unref(capas_);
    g_object_unref(ventana_);
}

// The flag is set once, by al_destruir, and read under the same mutex.
bool VentanaGtk::destruida() const {
    std::lock_guard l(m_);
    return destruida_;
}

void VentanaGtk::poner_vista_propia(const std::shared_ptr<VistaWebGtk>& vista) {
    gtk_container_add(GTK_CONTAINER(capas_), GTK_WIDGET(vista->widget()));
    gtk_widget_show(GTK_WIDGET(vista->widget()));
}

void VentanaGtk::poner_vista_encima(const std::shared_ptr<VistaWebGtk>& vista) {
    GtkWidget* w = GTK_WIDGET(vista->widget());
    // The zone alone sizes the view (al_situar). Any alignment but fill would shrink it to the
    // view's natural size, which WebKit takes from its page's contents: 0 x 0 until the web
    // process reports a layout, and never asked for again when it does, so a view first
    // placed before that stayed 1 x 1 for good.
    gtk_widget_set_halign(w, GTK_ALIGN_FILL);
    gtk_widget_set_valign(w, GTK_ALIGN_FILL);
    gtk_overlay_add_overlay(capas_, w);
    gtk_widget_show(w);
}

// Children without the quenlora-vista tag get FALSE and the overlay's default place. A zone at
// 200,100 of 800 x 600 at scale 2 becomes 100,50 of 400 x 300; odd values lose the half pixel.
gboolean VentanaGtk::al_situar(GtkOverlay*, GtkWidget* hijo, GdkRectangle* zona, void* datos) {
    auto* yo = static_cast<VentanaGtk*>(datos);
    auto* vista = static_cast<VistaWebGtk*>(g_object_get_data(G_OBJECT(hijo), "quenlora-vista"));
    if (vista == nullptr) return FALSE;
    // Zones come in physical pixels; GTK places widgets in logical ones.
    const int escala = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(yo->ventana_)));
    const auto z = vista->zona();
    zona->x = z.x / escala;
    zona->y = z.y / escala;
    zona->width = static_cast<int>(z.ancho) / escala;
    zona->height = static_cast<int>(z.alto) / escala;
    return TRUE;
}

// The theme is stored even though it applies only once realized, so the realize handler can apply
// it then.
Ventana::Hecho VentanaGtk::fijar_tema(std::optional<std::string> tema) {
    return operar([this, tema = std::move(tema)]() -> Hecho {
        tema_ = tema;
        aplicar_variante(ventana_, tema_);
        return {};
    });
}

// Handlers are copied under the lock and run without it, so one may call al_evento without
// deadlock; a handler added during a dispatch is first called on the next event.
void VentanaGtk::repartir(EventoVentana& evento) {
    std::vector<std::function<void(EventoVentana&)>> manejadores;
    {
        std::lock_guard l(m_);
        manejadores = manejadores_;
    }
    for (auto& m : manejadores)
        m(evento);
}

gboolean VentanaGtk::al_pedir_cierre(GtkWidget*, GdkEvent*, void* datos) {
    auto* yo = static_cast<VentanaGtk*>(datos);
    EventoVentana evento{TipoEventoVentana::cierre_pedido};
    yo->repartir(evento);
    // TRUE stops GTK from destroying the window.
    return evento.cierre_impedido ? TRUE : FALSE;
}

void VentanaGtk::al_destruir(GtkWidget*, void* datos) {
    auto* yo = static_cast<VentanaGtk*>(datos);
    {
        std::lock_guard l(yo->m_);
        // A second destroy notification is ignored, so the destruida listeners and olvidar_ventana
        // run only once.
        if (yo->destruida_) return;
        yo->destruida_ = true;
    }
    EventoVentana evento{TipoEventoVentana::destruida};
    yo->repartir(evento);
    // The application forgets the window only after every handler has seen the destruction.
    yo->app_.olvidar_ventana(*yo);
}

gboolean VentanaGtk::al_cambiar_estado(GtkWidget*, GdkEventWindowState* e, void* datos) {
    auto* yo = static_cast<VentanaGtk*>(datos);
    // Both flags are rewritten from each new state; FALSE lets other handlers see the event.
    yo->minimizada_ = (e->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    yo->completa_ = (e->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    return FALSE;
}

gboolean VentanaGtk::al_configurar(GtkWidget*, GdkEventConfigure* e, void* datos) {
    auto* yo = static_cast<VentanaGtk*>(datos);
    // Compared with the last configure seen; one configure can raise both events, moved first.
    const bool movida = e->x != yo->x_ || e->y != yo->y_;
    const bool redimensionada = e->width != yo->ancho_ || e->height != yo->alto_;
    yo->x_ = e->x;
    yo->y_ = e->y;
    yo->ancho_ = e->width;
    yo->alto_ = e->height;
    if (movida) {
        EventoVentana evento{TipoEventoVentana::movida};
        yo->repartir(evento);
    }
    if (redimensionada) {
        EventoVentana evento{TipoEventoVentana::redimensionada};
        yo->repartir(evento);
    }
    return FALSE;
}

gboolean VentanaGtk::al_enfocar(GtkWidget*, GdkEvent*, void* datos) {
    EventoVentana evento{TipoEventoVentana::enfocada};
    static_cast<VentanaGtk*>(datos)->repartir(evento);
    return FALSE;
}

gboolean VentanaGtk::al_desenfocar(GtkWidget*, GdkEvent*, void* datos) {
    EventoVentana evento{TipoEventoVentana::desenfocada};
    static_cast<VentanaGtk*>(datos)->repartir(evento);
    return FALSE;
}

Ventana::Hecho VentanaGtk::operar(std::function<Hecho()> operacion) {
    return app_.hilo().ejecutar([this, operacion = std::move(operacion)]() -> Hecho {
        // Checked inside the task the main thread runs, right before the operation, so a destroyed
        // window fails instead of reaching GTK.
        if (destruida()) return std::unexpected(std::string(texto_destruida));
        return operacion();
    });
}

Ventana::Hecho VentanaGtk::mostrar() {
    return operar([this]() -> Hecho {
        gtk_widget_show(GTK_WIDGET(ventana_));
        return {};
    });
}

Ventana::Hecho VentanaGtk::ocultar() {
    return operar([this]() -> Hecho {
        gtk_widget_hide(GTK_WIDGET(ventana_));
        return {};
    });
}

Ventana::Hecho VentanaGtk::desminimizar() {
    return operar([this]() -> Hecho {
        gtk_window_deiconify(ventana_);
        return {};
    });
}

Ventana::Hecho VentanaGtk::enfocar() {
    return operar([this]() -> Hecho {
        // A later start has no input event of its own to show; the X server's time lets the
        // window manager accept the request as a fresh one.
        guint32 momento = GDK_CURRENT_TIME;
        if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(ventana_));
            gdk != nullptr && GDK_IS_X11_WINDOW(gdk))
            momento = gdk_x11_get_server_time(gdk);
        gtk_window_present_with_time(ventana_, momento);
        return {};
    });
}

Ventana::Hecho VentanaGtk::cerrar() {
    // What the window manager's close button does, but at once: GTK's own close request
    // would run later, from the main loop.
    return operar([this]() -> Hecho {
        EventoVentana evento{TipoEventoVentana::cierre_pedido};
        repartir(evento);
        // Checked again because a close handler may have destroyed the window itself.
        if (!evento.cierre_impedido && !destruida()) gtk_widget_destroy(GTK_WIDGET(ventana_));
        return {};
    });
}

Ventana::Hecho VentanaGtk::destruir() {
    return operar([this]() -> Hecho {
        // No close request is sent; the destroy signal still reaches al_destruir and its
        // listeners.
        gtk_widget_destroy(GTK_WIDGET(ventana_));
        return {};
    });
}

std::expected<bool, std::string> VentanaGtk::esta_visible() {
    return app_.hilo().ejecutar([this]() -> std::expected<bool, std::string> {
        if (destruida()) return std::unexpected(std::string(texto_destruida));
        return gtk_widget_get_visible(GTK_WIDGET(ventana_)) == TRUE;
    });
}

std::expected<bool, std::string> VentanaGtk::esta_en_pantalla_completa() {
    return app_.hilo().ejecutar([this]() -> std::expected<bool, std::string> {
        if (destruida()) return std::unexpected(std::string(texto_destruida));
        // The last reported state, not a fresh query to the window manager.
        return completa_;
    });
}

Ventana::Hecho VentanaGtk::fijar_pantalla_completa(bool activa) {
    return operar([this, activa]() -> Hecho {
        if (activa)
            gtk_window_fullscreen(ventana_);
        else
            gtk_window_unfullscreen(ventana_);
        return {};
    });
}

// Handlers are only added, never removed, and each later event reaches all of them in registration
// order.
void VentanaGtk::al_evento(std::function<void(EventoVentana&)> manejador) {
    std::lock_guard l(m_);
    manejadores_.push_back(std::move(manejador));
}

// Mica and acrylic are never applied here; removing either succeeds since there is nothing to
// remove.
Ventana::Hecho VentanaGtk::aplicar_mica(bool) {
    return std::unexpected(std::string("este sistema no tiene el material Mica"));
}

Ventana::Hecho VentanaGtk::quitar_mica() {
    return {};
}

Ventana::Hecho VentanaGtk::aplicar_acrilico(Color) {
    return std::unexpected(std::string("este sistema no tiene el material acrílico"));
}

Ventana::Hecho VentanaGtk::quitar_acrilico() {
    return {};
}

} // namespace quenlora::escritorio

#include "plataforma/linux/portapapeles_gtk.hpp"

namespace quenlora::escritorio {

PortapapelesGtk::PortapapelesGtk(HiloPrincipalGtk& hilo) : hilo_(hilo) {
    portapapeles_ = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    avisa_cambios_ = gdk_display_supports_selection_notification(gdk_display_get_default());
    g_signal_connect(portapapeles_, "owner-change",
                     G_CALLBACK(+[](GtkClipboard*, GdkEvent*, void* yo) {
                         static_cast<PortapapelesGtk*>(yo)->secuencia_.fetch_add(1);
                     }),
                     this);
}

PortapapelesGtk::~PortapapelesGtk() {
    g_signal_handlers_disconnect_by_data(portapapeles_, this);
}

std::uint32_t PortapapelesGtk::numero_de_secuencia() {
    return avisa_cambios_ ? secuencia_.load() : 0;
}

std::expected<std::string, FalloPortapapeles> PortapapelesGtk::leer_texto() {
    auto texto = hilo_.ejecutar([this]() -> std::expected<std::string, std::string> {
        // Waits for the owner's answer while the main loop goes on.
        char* crudo = gtk_clipboard_wait_for_text(portapapeles_);
        std::string t = crudo != nullptr ? crudo : "";
        g_free(crudo);
        return t;
    });
    if (!texto) return std::unexpected(FalloPortapapeles::no_disponible);
    return std::move(*texto);
}

std::expected<void, FalloPortapapeles> PortapapelesGtk::escribir_texto(std::string_view texto,
                                                                       const Ventana*) {
    auto hecho =
        hilo_.ejecutar([this, t = std::string(texto)]() -> std::expected<void, std::string> {
            gtk_clipboard_set_text(portapapeles_, t.data(), static_cast<gint>(t.size()));
            // The display tells of the new owner only once the main loop runs again; a read
            // before that must not be answered from what was read earlier.
            secuencia_.fetch_add(1);
            // A clipboard manager may keep the text after the program ends.
            gtk_clipboard_set_can_store(portapapeles_, nullptr, 0);
            return {};
        });
    if (!hecho) return std::unexpected(FalloPortapapeles::no_se_pudo_copiar);
    return {};
}

} // namespace quenlora::escritorio

#include "plataforma/linux/portapapeles_gtk.hpp"

#include <chrono>
#include <future>
#include <memory>

namespace quenlora::escritorio {
namespace {

void al_leer(GtkClipboard*, const char* texto, void* datos) {
    std::unique_ptr<std::promise<std::string>> promesa(
        static_cast<std::promise<std::string>*>(datos));
    promesa->set_value(texto != nullptr ? texto : "");
}

} // namespace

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
    // Asked for on the main thread and answered there when the owner replies, while the main
    // loop goes on: never a loop run again inside the work that asks, where any other work (the
    // answers of pages' calls among it) would run in the middle of it. Work dropped unrun, once
    // the program is ending, breaks the promise.
    std::promise<std::string> promesa;
    auto futuro = promesa.get_future();
    hilo_.publicar([this, promesa = std::move(promesa)]() mutable {
        gtk_clipboard_request_text(portapapeles_, &al_leer,
                                   new std::promise<std::string>(std::move(promesa)));
    });
    // A caller on the main thread itself (none in the program) waits in place.
    if (hilo_.es_este_hilo())
        while (futuro.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            g_main_context_iteration(nullptr, TRUE);
    try {
        return futuro.get();
    } catch (const std::future_error&) {
        return std::unexpected(FalloPortapapeles::no_disponible);
    }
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

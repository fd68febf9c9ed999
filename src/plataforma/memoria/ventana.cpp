/*
 * Records and simulates a window. Each platform call runs on the main thread through operar, which
 * logs it and fails it when fallos holds its first word or the window is destroyed. Otherwise
 * operar applies the call's effect to the flags under m_. Closing runs the registered handlers,
 * which can keep the window open, and destruction by either path tells al_terminar_. The test
 * reads the flags from its own thread, and can set them or raise events without touching the log.
 */
#include "plataforma/memoria/ventana.hpp"

namespace quenlora::memoria {

VentanaEnMemoria::VentanaEnMemoria(std::string etiqueta, std::shared_ptr<HiloPrincipal> hilo,
                                   std::function<void(const Ventana&)> al_terminar)
    : etiqueta_(std::move(etiqueta)), hilo_(std::move(hilo)), al_terminar_(std::move(al_terminar)) {
}

Ventana::Hecho VentanaEnMemoria::operar(std::string nombre, const std::function<void()>& efecto) {
    return hilo_->ejecutar([&]() -> Hecho {
        // Logged before the checks, so failed calls still appear in the bitacora.
        bitacora_.anotar(nombre);
        // Failures are keyed on the first word: "fijar_pantalla_completa true" is checked as
        // "fijar_pantalla_completa".
        auto primera = nombre.substr(0, nombre.find(' '));
        if (auto f = fallos_.comprobar(primera); !f) return f;
        {
            std::lock_guard l(m_);
            if (destruida_) return std::unexpected(std::string("la ventana ya no existe"));
        }
        if (efecto) {
            // The effect runs under m_, so the test thread's readers never see a half-applied
            // change, such as ocultar clearing visible_ but not yet enfocada_.
            std::lock_guard l(m_);
            efecto();
        }
        return {};
    });
}

Ventana::Hecho VentanaEnMemoria::mostrar() {
    return operar("mostrar", [&] { visible_ = true; });
}
Ventana::Hecho VentanaEnMemoria::ocultar() {
    return operar("ocultar", [&] {
        visible_ = false;
        enfocada_ = false;
    });
}
Ventana::Hecho VentanaEnMemoria::desminimizar() {
    return operar("desminimizar", [&] { minimizada_ = false; });
}
Ventana::Hecho VentanaEnMemoria::enfocar() {
    return operar("enfocar", [&] { enfocada_ = true; });
}

Ventana::Hecho VentanaEnMemoria::cerrar() {
    return hilo_->ejecutar([&]() -> Hecho {
        bitacora_.anotar("cerrar");
        if (auto f = fallos_.comprobar("cerrar"); !f) return f;
        // The close result is dropped: cerrar succeeds even when a handler kept the window open,
        // and it does not fail on a destroyed window.
        cierre_en_hilo_principal();
        return {};
    });
}

Ventana::Hecho VentanaEnMemoria::destruir() {
    Hecho h = operar("destruir", [&] { destruida_ = true; });
    // al_terminar_ is told outside m_ and only on success. A second destruir finds destruida_ set
    // and fails, so al_terminar_ is not told again.
    if (h) al_terminar_(*this);
    return h;
}

std::expected<bool, std::string> VentanaEnMemoria::esta_visible() {
    bool v = false;
    auto h = operar("esta_visible", [&] { v = visible_; });
    if (!h) return std::unexpected(h.error());
    return v;
}

std::expected<bool, std::string> VentanaEnMemoria::esta_en_pantalla_completa() {
    bool v = false;
    auto h = operar("esta_en_pantalla_completa", [&] { v = completa_; });
    if (!h) return std::unexpected(h.error());
    return v;
}

Ventana::Hecho VentanaEnMemoria::fijar_pantalla_completa(bool activa) {
    return operar(std::string("fijar_pantalla_completa ") + (activa ? "true" : "false"),
                  [&] { completa_ = activa; });
}

Ventana::Hecho VentanaEnMemoria::fijar_tema(std::optional<std::string> tema) {
    // With no theme, the log reads "fijar_tema sistema" and tema_ stays empty.
    return operar("fijar_tema " + tema.value_or("sistema"), [&] { tema_ = tema; });
}

void VentanaEnMemoria::al_evento(std::function<void(EventoVentana&)> manejador) {
    std::lock_guard l(m_);
    manejadores_.push_back(std::move(manejador));
}

Ventana::Hecho VentanaEnMemoria::aplicar_mica(bool oscuro) {
    return operar(std::string("aplicar_mica ") + (oscuro ? "oscuro" : "claro"), nullptr);
}
Ventana::Hecho VentanaEnMemoria::quitar_mica() {
    return operar("quitar_mica", nullptr);
}
Ventana::Hecho VentanaEnMemoria::aplicar_acrilico(Color t) {
    // A tint of 10, 20, 30, 255 logs "aplicar_acrilico 10,20,30,255". With no effect, only the
    // log, the failure check and the destroyed check apply.
    return operar("aplicar_acrilico " + std::to_string(t.rojo) + "," + std::to_string(t.verde) +
                      "," + std::to_string(t.azul) + "," + std::to_string(t.alfa),
                  nullptr);
}
Ventana::Hecho VentanaEnMemoria::quitar_acrilico() {
    return operar("quitar_acrilico", nullptr);
}

bool VentanaEnMemoria::cierre_en_hilo_principal() {
    std::vector<std::function<void(EventoVentana&)>> manejadores;
    {
        std::lock_guard l(m_);
        // An already destroyed window runs no handlers and answers that it closed.
        if (destruida_) return false;
        // Handlers are copied and then run without m_ held, so they may register more handlers or
        // read the flags. Handlers added meanwhile wait for the next event.
        manejadores = manejadores_;
    }
    EventoVentana evento{TipoEventoVentana::cierre_pedido};
    for (auto& m : manejadores)
        m(evento);
    // Any handler that set cierre_impedido keeps the window, and true reports that it stayed open.
    if (evento.cierre_impedido) return true;
    {
        std::lock_guard l(m_);
        destruida_ = true;
    }
    al_terminar_(*this);
    return false;
}

bool VentanaEnMemoria::pedir_cierre() {
    // When the main thread does not run the request, this answers false.
    return hilo_->ejecutar([&] { return cierre_en_hilo_principal(); }).value_or(false);
}

void VentanaEnMemoria::enviar_evento(TipoEventoVentana tipo) {
    (void)hilo_->ejecutar([&] {
        std::vector<std::function<void(EventoVentana&)>> manejadores;
        {
            std::lock_guard l(m_);
            manejadores = manejadores_;
        }
        EventoVentana evento{tipo};
        for (auto& m : manejadores)
            m(evento);
    });
}

void VentanaEnMemoria::fijar_estado(bool visible, bool minimizada, bool pantalla_completa) {
    std::lock_guard l(m_);
    visible_ = visible;
    minimizada_ = minimizada;
    completa_ = pantalla_completa;
    // Hiding drops focus, as ocultar does.
    if (!visible) enfocada_ = false;
}

bool VentanaEnMemoria::visible() const {
    std::lock_guard l(m_);
    return visible_;
}
bool VentanaEnMemoria::minimizada() const {
    std::lock_guard l(m_);
    return minimizada_;
}
bool VentanaEnMemoria::enfocada() const {
    std::lock_guard l(m_);
    return enfocada_;
}
bool VentanaEnMemoria::pantalla_completa() const {
    std::lock_guard l(m_);
    return completa_;
}
bool VentanaEnMemoria::destruida() const {
    std::lock_guard l(m_);
    return destruida_;
}
std::optional<std::string> VentanaEnMemoria::tema() const {
    std::lock_guard l(m_);
    return tema_;
}

} // namespace quenlora::memoria

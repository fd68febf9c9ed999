#pragma once
// A top-level window of the program. Every operation may be called from any thread: the
// implementation carries it to the main thread and waits for it there. Each can fail with a
// text.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quenlora {

enum class TipoEventoVentana : std::uint8_t {
    cierre_pedido, // the person (or the system) asks to close the window
    destruida,
    enfocada,
    desenfocada,
    movida,
    redimensionada,
    archivo_soltado,
    otro,
};

struct EventoVentana {
    TipoEventoVentana tipo = TipoEventoVentana::otro;
    // Set by a handler of `cierre_pedido` to keep the window open.
    bool cierre_impedido = false;

    void impedir_cierre() { cierre_impedido = true; }
};

// A colour with alpha, each part 0 to 255.
struct Color {
    std::uint8_t rojo = 0, verde = 0, azul = 0, alfa = 255;
    bool operator==(const Color&) const = default;
};

class Ventana {
  public:
    using Hecho = std::expected<void, std::string>;

    virtual ~Ventana() = default;
    virtual std::string etiqueta() const = 0;

    virtual Hecho mostrar() = 0;
    virtual Hecho ocultar() = 0;
    virtual Hecho desminimizar() = 0;
    virtual Hecho enfocar() = 0;
    // Asks the window to close, as the person would; its handlers may keep it open.
    virtual Hecho cerrar() = 0;
    // Ends the window at once, without asking its handlers.
    virtual Hecho destruir() = 0;
    virtual std::expected<bool, std::string> esta_visible() = 0;
    virtual std::expected<bool, std::string> esta_en_pantalla_completa() = 0;
    virtual Hecho fijar_pantalla_completa(bool activa) = 0;
    // The theme of the window's frame: "dark", "light", or none to follow the system.
    virtual Hecho fijar_tema(std::optional<std::string> tema) = 0;

    // Handlers of the window's events run on the main thread, in the order they were added.
    virtual void al_evento(std::function<void(EventoVentana&)> manejador) = 0;

    // The material painted behind a transparent page. "Mica" follows the system's accent and
    // has a dark and a light form; "acrylic" is a blur tinted with a colour. A platform
    // without them fails each with a text.
    virtual Hecho aplicar_mica(bool oscuro) = 0;
    virtual Hecho quitar_mica() = 0;
    virtual Hecho aplicar_acrilico(Color tinte) = 0;
    virtual Hecho quitar_acrilico() = 0;
};

// What a new window is made of.
struct DescripcionVentana {
    std::string etiqueta;
    std::string titulo;
    // A page of the embedded interface, such as "index.html?utilidad=calculadora".
    std::string pagina;
    double ancho = 800, alto = 600; // logical pixels
    double ancho_minimo = 0, alto_minimo = 0;
    bool siempre_encima = false;
    bool centrada = false;
    // Answers whether the window's page may go to an address; none lets every one.
    std::function<bool(const std::string& direccion)> al_navegar;
    // Called when the page asks for a new window; the window is never opened.
    std::function<void(const std::string& direccion)> al_pedir_ventana;
};

} // namespace quenlora

#pragma once
// The system clipboard, as text. Calls may block; they run on the runtime's blocking pool.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace quenlora {

class Ventana;

enum class FalloPortapapeles : std::uint8_t {
    ocupado,       // another program holds the clipboard
    no_disponible, // its content could not be had
    no_se_pudo_copiar,
};

class Portapapeles {
  public:
    virtual ~Portapapeles() = default;
    // Changes whenever the clipboard's content changes; 0 when the system cannot tell.
    virtual std::uint32_t numero_de_secuencia() = 0;
    // The clipboard's text as the system holds it; empty when it holds no text.
    virtual std::expected<std::string, FalloPortapapeles> leer_texto() = 0;
    // `dueno` is the window that owns the new content, when there is one.
    virtual std::expected<void, FalloPortapapeles> escribir_texto(std::string_view texto,
                                                                  const Ventana* dueno) = 0;
};

} // namespace quenlora

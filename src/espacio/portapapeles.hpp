#pragma once
// The system clipboard as text for the interface: reading, cached while the clipboard does not
// change, and writing, both on the runtime's blocking pool because the clipboard may wait.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/protegido.hpp"
#include "nucleo/error.hpp"
#include "plataforma/aplicacion.hpp"
#include "plataforma/portapapeles.hpp"

namespace quenlora {

// Longest text, in Unicode code points, taken from or put on the clipboard.
inline constexpr std::size_t maximo_caracteres_portapapeles = 2000;

// The last text read and the clipboard's sequence number at that read; the lock is held for a
// whole read, so that reads are serialised.
struct LecturaDelPortapapeles {
    std::uint32_t secuencia = 0;
    std::optional<std::string> texto;
};
struct CacheDelPortapapeles {
    Protegido<LecturaDelPortapapeles> lectura;
};

// The clipboard's text, from the cache when the sequence number did not change. A text with a
// NUL keeps what comes before it; invalid UTF-8 or more than the maximum reads as empty.
std::expected<std::string, ErrorApp> leer_portapapeles(Portapapeles& portapapeles,
                                                       CacheDelPortapapeles& cache);
// Puts `texto` on the clipboard with `dueno` as its owner.
std::expected<void, ErrorApp> escribir_portapapeles(Portapapeles& portapapeles,
                                                    std::string_view texto, const Ventana* dueno);

// The commands: each runs its clipboard call on the blocking pool and waits for it.
std::expected<std::string, ErrorApp> portapapeles_leer(Aplicacion& app,
                                                       CacheDelPortapapeles& cache);
std::expected<void, ErrorApp> portapapeles_escribir(Aplicacion& app, std::string_view texto);

} // namespace quenlora

#pragma once
// Asking the person at the device to prove who they are (fingerprint, face, PIN or the
// system's own prompt). Both calls block, for as long as the person takes; they run on the
// runtime's blocking pool.

#include <cstdint>
#include <string_view>

namespace quenlora {

class Ventana;

enum class ResultadoVerificacion : std::uint8_t { Verificada, Rechazada, NoDisponible };

// What a check of the verifier found: it can prompt now, the device has none that can (a
// definite answer), or the check itself failed and nothing is known.
enum class Disponibilidad : std::uint8_t { Disponible, Ausente, Desconocida };

class Verificacion {
  public:
    virtual ~Verificacion() = default;
    // Whether a verification can be asked for now on this device.
    virtual Disponibilidad disponible() = 0;
    // Shows the prompt over `ventana` (none: no parent) with `mensaje`. Refused, cancelled
    // or busy reads `Rechazada`; any failure to ask reads `NoDisponible`.
    virtual ResultadoVerificacion verificar(const Ventana* ventana, std::string_view mensaje) = 0;
};

} // namespace quenlora

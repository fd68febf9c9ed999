#pragma once
// Serial ports, written to directly.

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace quenlora {

// The serial devices a receipt printer is reached through, by the name the kernel gives them
// and then their number: 8250/16550 ports, ARM boards' own UARTs (PL011), USB adapters, USB
// modems (CDC ACM) and bound Bluetooth serial links (RFCOMM).
inline constexpr std::array<std::string_view, 5> familias_de_puertos_serie = {
    "ttyS", "ttyAMA", "ttyUSB", "ttyACM", "rfcomm"};

// Where a write to a port failed, with the system's text.
struct FalloDePuerto {
    enum class Paso : std::uint8_t {
        abrir,
        leer_configuracion,
        configurar, // 9600 baud, 8 data bits, no parity, one stop bit, raw output
        escribir,   // includes a write that timed out
    } paso = Paso::abrir;
    std::string detalle;
};

class PuertosSerie {
  public:
    virtual ~PuertosSerie() = default;
    // The port names, in the system's order; none is not an error.
    virtual std::expected<std::vector<std::string>, std::string> listar() = 0;
    // Opens the port, sets 9600 8N1 with no output processing, writes every byte and closes
    // the port again, also after a failure.
    virtual std::expected<void, FalloDePuerto> escribir(std::string_view puerto,
                                                        std::string_view bytes) = 0;
};

} // namespace quenlora

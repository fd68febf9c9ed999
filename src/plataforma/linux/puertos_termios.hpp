#pragma once
// Serial ports on termios: the devices of the serial families (/dev/ttyS*, /dev/ttyAMA*,
// /dev/ttyUSB*, /dev/ttyACM*, /dev/rfcomm*) behind which the kernel reports hardware, written
// at 9600 8N1 with output processing off (a line feed stays a line feed). Every write has a
// time limit, so a printer that is off or holds the line cannot freeze the program.

#include <chrono>
#include <filesystem>
#include <mutex>

#include "plataforma/puertos_serie.hpp"

namespace quenlora::escritorio {

class PuertosTermios final : public PuertosSerie {
  public:
    // `raiz` is the root under which the device folder (dev/) and the kernel's tty class
    // (sys/class/tty/) are read. The limit of one write is `base` plus `por_byte` for each
    // byte, so that a long ticket at 9600 baud (about a millisecond a byte) still has time to
    // go out.
    explicit PuertosTermios(std::filesystem::path raiz = "/",
                            std::chrono::milliseconds base = std::chrono::seconds(5),
                            std::chrono::microseconds por_byte = std::chrono::microseconds(2000));

    // Full device paths, by family (in the order of `familias_de_puertos_serie`) and then by
    // number. The error is the system's error number in decimal.
    std::expected<std::vector<std::string>, std::string> listar() override;
    std::expected<void, FalloDePuerto> escribir(std::string_view puerto,
                                                std::string_view bytes) override;

  private:
    std::filesystem::path dispositivos_;
    std::filesystem::path clase_tty_;
    std::chrono::milliseconds base_;
    std::chrono::microseconds por_byte_;
    // Writes run on worker threads: one at a time, so that a ticket and a drawer pulse sent
    // together never interleave on the line.
    std::mutex escribiendo_;
};

} // namespace quenlora::escritorio

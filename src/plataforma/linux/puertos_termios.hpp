#pragma once
// Serial ports on termios: the devices /dev/ttyS*, /dev/ttyUSB* and /dev/ttyACM* that exist,
// written at 9600 8N1 with output processing off (a line feed stays a line feed). Every write
// has a time limit, so a printer that is off or holds the line cannot freeze the program.

#include <chrono>
#include <filesystem>
#include <mutex>

#include "plataforma/puertos_serie.hpp"

namespace quenlora::escritorio {

class PuertosTermios final : public PuertosSerie {
  public:
    // The limit of one write is `base` plus `por_byte` for each byte, so that a long ticket at
    // 9600 baud (about a millisecond a byte) still has time to go out.
    explicit PuertosTermios(std::filesystem::path dispositivos = "/dev",
                            std::chrono::milliseconds base = std::chrono::seconds(5),
                            std::chrono::microseconds por_byte = std::chrono::microseconds(2000));

    // Full device paths, by family (ttyS, ttyUSB, ttyACM) and then by number. The error is the
    // system's error number in decimal.
    std::expected<std::vector<std::string>, std::string> listar() override;
    std::expected<void, FalloDePuerto> escribir(std::string_view puerto,
                                                std::string_view bytes) override;

  private:
    std::filesystem::path dispositivos_;
    std::chrono::milliseconds base_;
    std::chrono::microseconds por_byte_;
    // Writes run on worker threads: one at a time, so that a ticket and a drawer pulse sent
    // together never interleave on the line.
    std::mutex escribiendo_;
};

} // namespace quenlora::escritorio

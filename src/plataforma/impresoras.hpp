#pragma once
// The system's print queues, to which printer bytes go untouched as a raw job.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace quenlora {

// Where a raw job failed, with the system's text.
struct FalloDeTrabajo {
    enum class Paso : std::uint8_t {
        abrir,    // the queue could not be opened
        iniciar,  // the raw job could not be started
        escribir, // the queue did not take every byte
    } paso = Paso::abrir;
    std::string detalle;
};

// Why the queues could not be listed: the print service could not be reached at all, or it
// answered with an error; with the system's text.
struct FalloDeColas {
    bool sin_servicio = false;
    std::string detalle;
    bool operator==(const FalloDeColas&) const = default;
};

class ColasDeImpresion {
  public:
    virtual ~ColasDeImpresion() = default;
    // The queue names, in the system's order.
    virtual std::expected<std::vector<std::string>, FalloDeColas> listar() = 0;
    // Sends `bytes` to the queue as one raw job named `documento`, with no filter applied.
    virtual std::expected<void, FalloDeTrabajo> imprimir_en_bruto(std::string_view cola,
                                                                  std::string_view documento,
                                                                  std::string_view bytes) = 0;
};

} // namespace quenlora

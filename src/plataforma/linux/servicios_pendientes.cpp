/*
 * Implements the print-queue and serial-port interfaces with services that list nothing and fail
 * every job or write at the open step, so callers meet an ordinary failure rather than output.
 */
#include "plataforma/linux/servicios_pendientes.hpp"

namespace quenlora::escritorio {
std::expected<void, FalloDeTrabajo>
ColasDeImpresionNoDisponibles::imprimir_en_bruto(std::string_view, std::string_view,
                                                 std::string_view) {
    // Every argument is ignored.
    return std::unexpected(FalloDeTrabajo{FalloDeTrabajo::Paso::abrir,
                                          "las colas de impresión aún no están disponibles"});
}

std::expected<void, FalloDePuerto> PuertosSerieNoDisponibles::escribir(std::string_view,
                                                                       std::string_view) {
    return std::unexpected(
        FalloDePuerto{FalloDePuerto::Paso::abrir, "los puertos serie aún no están disponibles"});
}

} // namespace quenlora::escritorio

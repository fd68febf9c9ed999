#include "plataforma/linux/servicios_pendientes.hpp"

namespace quenlora::escritorio {
namespace {

constexpr std::string_view sin_almacen = "almacén de credenciales no disponible";

} // namespace

std::expected<std::optional<std::string>, std::string>
CredencialesNoDisponibles::leer(std::string_view, std::string_view) {
    return std::unexpected(std::string(sin_almacen));
}

std::expected<void, std::string>
CredencialesNoDisponibles::guardar(std::string_view, std::string_view, std::string_view) {
    return std::unexpected(std::string(sin_almacen));
}

std::expected<void, std::string> CredencialesNoDisponibles::borrar(std::string_view,
                                                                   std::string_view) {
    return std::unexpected(std::string(sin_almacen));
}

std::expected<void, FalloDeTrabajo>
ColasDeImpresionNoDisponibles::imprimir_en_bruto(std::string_view, std::string_view,
                                                 std::string_view) {
    return std::unexpected(FalloDeTrabajo{FalloDeTrabajo::Paso::abrir,
                                          "las colas de impresión aún no están disponibles"});
}

std::expected<void, FalloDePuerto> PuertosSerieNoDisponibles::escribir(std::string_view,
                                                                       std::string_view) {
    return std::unexpected(
        FalloDePuerto{FalloDePuerto::Paso::abrir, "los puertos serie aún no están disponibles"});
}

} // namespace quenlora::escritorio

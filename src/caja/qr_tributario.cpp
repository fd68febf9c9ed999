#include "caja/qr_tributario.hpp"

#include <algorithm>
#include <array>

#include "base/url.hpp"
#include "contexto/valores_de_compilacion.hpp"

namespace quenlora {

namespace {

// Production and pre-production, fixed when the program is built; both hold at all times.
constexpr std::array<std::string_view, 2> extremos = {
    configuracion::compilacion::validacion_qr, configuracion::compilacion::validacion_qr_pruebas};

} // namespace

std::expected<void, std::string> validar_qr_tributario(std::string_view texto) {
    if (texto.size() > maximo_bytes_qr) return std::unexpected(std::string(qr_demasiado_largo));
    const auto direccion = url::analizar(texto);
    if (!direccion) return std::unexpected(std::string(qr_no_es_url));
    // Compared after parsing, so the host's letter case, a default port and dot segments do
    // not matter, while any other host, port or path does.
    const std::string destino = direccion->origen() + direccion->ruta();
    const bool es_extremo = std::find(extremos.begin(), extremos.end(), destino) != extremos.end();
    if (direccion->esquema() != "https" || !es_extremo || !direccion->usuario().empty() ||
        !direccion->contrasena().empty()) {
        return std::unexpected(std::string(qr_fuera_de_la_aeat));
    }
    return {};
}

} // namespace quenlora

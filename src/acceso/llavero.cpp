#include "acceso/llavero.hpp"

namespace quenlora {
namespace {

constexpr std::string_view prefijo = "llavero: ";

ErrorApp fallo_del_llavero(const std::string& descripcion) {
    return ErrorApp::interno(std::string(prefijo) + descripcion);
}

} // namespace

bool es_fallo_del_llavero(const ErrorApp& error) {
    return error.tipo == TipoError::interno && error.texto.starts_with(prefijo);
}

std::expected<std::optional<std::string>, ErrorApp> leer_credencial(Credenciales& llavero,
                                                                    std::string_view entrada) {
    auto r = llavero.leer(servicio_del_llavero, entrada);
    if (!r) return std::unexpected(fallo_del_llavero(r.error()));
    return std::move(*r);
}

std::expected<void, ErrorApp> guardar_credencial(Credenciales& llavero, std::string_view entrada,
                                                 std::string_view valor) {
    auto r = llavero.guardar(servicio_del_llavero, entrada, valor);
    if (!r) return std::unexpected(fallo_del_llavero(r.error()));
    return {};
}

std::expected<void, ErrorApp> borrar_credencial(Credenciales& llavero, std::string_view entrada) {
    auto r = llavero.borrar(servicio_del_llavero, entrada);
    if (!r) return std::unexpected(fallo_del_llavero(r.error()));
    return {};
}

} // namespace quenlora

/*
 * Wraps the secret store's read, save, delete and write-check calls under the application's
 * service identifier, passing the unlock mode through unchanged. Any failure the store reports
 * becomes an "interno" error carrying the "llavero: " prefix and a cause taken from the store's
 * description.
 */
#include "acceso/llavero.hpp"

namespace quenlora {
namespace {

constexpr std::string_view prefijo = "llavero: ";

// The store's description begins with its cause; any other words came from a store that
// answered.
ErrorApp fallo_del_llavero(const std::string& descripcion) {
    // Only a description that begins with the `sin_almacen` text counts as a missing store; every
    // other description, including unfamiliar ones, is classed as `almacen_cerrado`.
    const Causa causa =
        descripcion.starts_with(sin_almacen) ? Causa::sin_almacen : Causa::almacen_cerrado;
    return ErrorApp::interno(std::string(prefijo) + descripcion, causa);
}

} // namespace

std::expected<std::optional<std::string>, ErrorApp>
leer_credencial(Credenciales& llavero, std::string_view entrada, Desbloqueo desbloqueo) {
    auto r = llavero.leer(servicio_del_llavero, entrada, desbloqueo);
    if (!r) return std::unexpected(fallo_del_llavero(r.error()));
    // A missing entry arrives as an empty optional inside a success, so the caller sees none
    // rather than an error.
    return std::move(*r);
}

std::expected<void, ErrorApp> guardar_credencial(Credenciales& llavero, std::string_view entrada,
                                                 std::string_view valor, Desbloqueo desbloqueo) {
    auto r = llavero.guardar(servicio_del_llavero, entrada, valor, desbloqueo);
    if (!r) return std::unexpected(fallo_del_llavero(r.error()));
    return {};
}

std::expected<void, ErrorApp> borrar_credencial(Credenciales& llavero, std::string_view entrada,
                                                Desbloqueo desbloqueo) {
    auto r = llavero.borrar(servicio_del_llavero, entrada, desbloqueo);
    if (!r) return std::unexpected(fallo_del_llavero(r.error()));
    return {};
}

std::expected<void, ErrorApp> comprobar_escritura(Credenciales& llavero, Desbloqueo desbloqueo) {
    auto r = llavero.comprobar_escritura(desbloqueo);
    if (!r) return std::unexpected(fallo_del_llavero(r.error()));
    return {};
}

} // namespace quenlora

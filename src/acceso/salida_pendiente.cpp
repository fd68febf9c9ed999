#include "acceso/salida_pendiente.hpp"

#include <filesystem>
#include <optional>
#include <system_error>

#include "base/archivo.hpp"

namespace quenlora {
namespace {

std::optional<std::filesystem::path> ruta(Aplicacion& app) {
    const auto& carpeta = app.carpetas().configuracion;
    if (!carpeta) return std::nullopt;
    return *carpeta / "sesion-cerrada";
}

} // namespace

std::expected<void, std::string> marcar_salida_pendiente(Aplicacion& app) {
    const auto destino = ruta(app);
    if (!destino) return std::unexpected(std::string("carpeta de configuración desconocida"));
    if (auto r = archivo::crear_carpetas(destino->parent_path()); !r) return r;
    return archivo::escribir_atomico(*destino, "");
}

bool hay_salida_pendiente(Aplicacion& app) {
    const auto destino = ruta(app);
    if (!destino) return false;
    std::error_code ec;
    // A mark that cannot be looked at counts as standing: resuming a session the person
    // ended is the worse mistake.
    return std::filesystem::exists(*destino, ec) || ec;
}

void quitar_salida_pendiente(Aplicacion& app) {
    if (const auto destino = ruta(app)) {
        std::error_code ec;
        std::filesystem::remove(*destino, ec);
    }
}

} // namespace quenlora

/*
 * Reads, checks and stores the key of the last opened product in a file in the configuration
 * folder. Reading and storing both go through the same key check. The command answer gives null
 * instead of the stored key while a pending link is held.
 */
#include "espacio/ultimo_producto.hpp"

#include <algorithm>

#include "acceso/enlaces_estado.hpp"
#include "base/archivo.hpp"
#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "nucleo/clave_de_producto.hpp"

namespace quenlora {

bool validar_clave_producto(std::string_view clave) {
    return es_clave_de_producto(clave) && clave != "cuenta-eliminar";
}

std::optional<std::filesystem::path> ruta_ultimo_producto(Aplicacion& app) {
    const auto& carpeta = app.carpetas().configuracion;
    if (!carpeta) return std::nullopt;
    return *carpeta / "ultimo-producto";
}

std::optional<std::string> leer_ultimo_producto(const std::filesystem::path& ruta) {
    auto contenido = archivo::leer(ruta);
    if (!contenido || !utf8::es_valido(*contenido)) return std::nullopt;
    const std::string_view clave = utf8::recortar(*contenido);
    if (!validar_clave_producto(clave)) return std::nullopt;
    return std::string(clave);
}

std::expected<void, std::string> guardar_ultimo_producto(Aplicacion& app,
                                                         const std::string& clave) {
    auto ruta = ruta_ultimo_producto(app);
    // An unknown folder or a refused key returns success without writing, so callers treat both as
    // nothing to do.
    if (!ruta || !validar_clave_producto(clave)) return {};
    // Opening the same product again leaves the file alone.
    if (leer_ultimo_producto(*ruta) == clave) return {};
    // The parent folders are created before the write, since the configuration folder may not
    // exist yet.
    if (auto r = archivo::crear_carpetas(ruta->parent_path()); !r) return r;
    return archivo::escribir_atomico(*ruta, clave);
}

Json ultimo_producto(Aplicacion& app) {
    // Any stored link, whatever it holds, makes the answer null before the file is read.
    if (auto pendiente = app.estado<Pendiente>())
        if (pendiente->enlace.con([](const auto& enlace) { return enlace.has_value(); }))
            return nullptr;
    auto ruta = ruta_ultimo_producto(app);
    if (!ruta) return nullptr;
    auto clave = leer_ultimo_producto(*ruta);
    if (!clave) return nullptr;
    return *clave;
}

} // namespace quenlora

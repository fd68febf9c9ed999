/*
 * Resolves the per-user configuration, data and log folders from an injected environment reader,
 * with the application identifier appended to each XDG base.
 */
#include "base/carpetas.hpp"

#include <cstdlib>

namespace quenlora {
namespace {

// An XDG variable counts only when it holds an absolute path; otherwise HOME + the default.
std::expected<std::filesystem::path, std::string>
base_xdg(const Entorno& entorno, std::string_view variable, std::string_view por_defecto) {
    if (auto v = entorno(variable); v && !v->empty() && v->front() == '/') {
        return std::filesystem::path(*v);
    }
    auto home = entorno("HOME");
    // With no absolute HOME, the error is carried into every folder instead of failing the whole
    // call.
    if (!home || home->empty() || home->front() != '/') {
        return std::unexpected("no se puede determinar la carpeta personal (HOME)");
    }
    return std::filesystem::path(*home) / por_defecto;
}

} // namespace

Entorno entorno_del_proceso() {
    return [](std::string_view nombre) -> std::optional<std::string> {
        const char* v = std::getenv(std::string(nombre).c_str());
        if (v == nullptr) return std::nullopt;
        return std::string(v);
    };
}

Carpetas carpetas_xdg(const Entorno& entorno, std::string_view identificador) {
    const std::filesystem::path id(identificador);
    // Appends only to a resolved base, so an error passes through unchanged.
    auto debajo = [](std::expected<std::filesystem::path, std::string> base,
                     const std::filesystem::path& sub) {
        if (base) *base /= sub;
        return base;
    };
    Carpetas c;
    c.configuracion = debajo(base_xdg(entorno, "XDG_CONFIG_HOME", ".config"), id);
    c.datos = debajo(base_xdg(entorno, "XDG_DATA_HOME", ".local/share"), id);
    // Example: with XDG_DATA_HOME unset, HOME=/home/u and identifier "x", this is
    // "/home/u/.local/share/x/logs". It shares the data folder's error.
    c.registros = debajo(c.datos, "logs");
    return c;
}

} // namespace quenlora

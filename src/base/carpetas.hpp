#pragma once
// A program's per-user folders, following the XDG base directories.

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quenlora {

// Reads one environment variable; tests pass a map instead of the real environment.
using Entorno = std::function<std::optional<std::string>(std::string_view nombre)>;

// The process environment.
Entorno entorno_del_proceso();

// Folders resolved once; each may be unknown (no usable HOME), with the reason as its error.
struct Carpetas {
    // Settings and till files: $XDG_CONFIG_HOME (else ~/.config) / identifier.
    std::expected<std::filesystem::path, std::string> configuracion;
    // Browsing data and other local data: $XDG_DATA_HOME (else ~/.local/share) / identifier.
    std::expected<std::filesystem::path, std::string> datos;
    // The log folder: the data folder / "logs".
    std::expected<std::filesystem::path, std::string> registros;
};

// The folders of the program named `identificador` (its application identifier).
Carpetas carpetas_xdg(const Entorno& entorno, std::string_view identificador);

} // namespace quenlora

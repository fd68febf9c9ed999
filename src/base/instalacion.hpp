#pragma once
// Replaces a program's folder with the content of an update package (a POSIX ustar archive of
// regular files and folders) so that the folder always holds one whole program: the package
// is unpacked into a new folder beside it, flushed to disk, and the two are switched by one
// rename. A failure or an interruption before the switch leaves the old folder as it was; the
// half-unpacked folder it leaves behind is removed by the next install.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace quenlora::instalacion {

// The file that marks a folder as a program install the updater may replace; every package
// carries it too, so the new install stays updatable.
inline constexpr std::string_view archivo_de_marca = "quenlora-actualizable";

// Unpacks `paquete` into a new folder beside `carpeta` and answers its path. Refuses a package
// with an entry outside the folder, a link or device, or without `programa` as an executable
// file at its top, and a `carpeta` without the mark.
std::expected<std::filesystem::path, std::string>
preparar(std::string_view paquete, const std::filesystem::path& carpeta, std::string_view programa);

// Puts the prepared folder in place of `carpeta` in one rename and removes the old content.
std::expected<void, std::string> cambiar(const std::filesystem::path& nueva,
                                         const std::filesystem::path& carpeta);

// Both steps.
std::expected<void, std::string>
instalar(std::string_view paquete, const std::filesystem::path& carpeta, std::string_view programa);

} // namespace quenlora::instalacion

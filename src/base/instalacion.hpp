#pragma once
// Replaces a program's folder with the content of an update package (a POSIX ustar archive of
// regular files and folders) so that the folder always holds one whole program: the package
// is unpacked into a new folder beside it, flushed to disk, and the two are switched by one
// rename. A failure or an interruption before the switch leaves the old folder as it was; the
// half-unpacked folder it leaves behind is removed by the next install.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quenlora::instalacion {

// The file that marks a folder as a program install the updater may replace; every package
// carries it too, so the new install stays updatable.
inline constexpr std::string_view archivo_de_marca = "quenlora-actualizable";

// Why an install could not replace a folder.
struct NoActualizable {
    enum class Causa {
        sin_marca,           // the folder holds no mark
        marca_ilegible,      // the mark cannot be examined
        marca_no_es_archivo, // the mark is a folder or another thing
        contenedora_cerrada, // the folder around it cannot be written
    };
    Causa causa;
    std::filesystem::path carpeta; // the folder at fault: the program's, or the one around it
    int error = 0;                 // the system's error number, when the system refused
};

// Whether an install could replace `carpeta`: it holds the mark and the folder around it can
// be written. Why not otherwise.
std::expected<void, NoActualizable> admite_actualizaciones(const std::filesystem::path& carpeta);

// The reason in the words of an install's error: "the program's folder is not an updatable
// install: " and the cause, with the system's text.
std::string texto(const NoActualizable& motivo);

// The file a build writes at its top naming the executable it built.
inline constexpr std::string_view archivo_de_la_compilacion = "ruta-de-quenlora";

// The build folder that made `programa` where it is, when the program runs from the folder it
// was built in (never installed): the nearest folder above it whose `archivo_de_la_compilacion`
// names this very file.
std::optional<std::filesystem::path> carpeta_de_compilacion(const std::filesystem::path& programa);

// The file at the top of every package that names its version (the version text and, at
// most, white space around it). The signature covers it with the rest of the package, so the
// version a package installs is the one its publisher signed.
inline constexpr std::string_view archivo_de_version = "quenlora-version";

// The content of the regular file at `nombre` in the package, without unpacking it; none when
// the package holds no such file; an error when the archive is damaged.
std::expected<std::optional<std::string>, std::string> leer_archivo(std::string_view paquete,
                                                                    std::string_view nombre);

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

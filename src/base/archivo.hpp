#pragma once
// Whole-file reads and crash-safe whole-file writes.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace quenlora::archivo {

// The whole content of a file; the error is the system's text.
std::expected<std::string, std::string> leer(const std::filesystem::path& ruta);

// Replaces the file's content with `contenido`: the bytes go to a temporary file beside it,
// which is flushed to disk and renamed over the file, so a crash or a full disk leaves either
// the old file or the new one, never a half one. A file that exists and may not be written by
// this user is refused as a write into it would be. The error is the system's text.
std::expected<void, std::string> escribir_atomico(const std::filesystem::path& ruta,
                                                  std::string_view contenido);

// Removes the temporary files that `escribir_atomico` left in `carpeta` when its process was
// killed mid-write ("NAME.tmp-PID-N", whose process no longer runs); a running process's own
// are left alone. Answers how many went; a folder that cannot be read removes none.
std::size_t quitar_temporales_abandonados(const std::filesystem::path& carpeta);

// The system's text for an errno value, as every file error of the program reads.
std::string texto_del_sistema(int numero_de_error);

// Whether nothing can be written in `carpeta` (or, when it does not exist, in the nearest
// folder above it that does) because it is read-only for this user or on a read-only file
// system: a failed write there is not a full disk.
bool es_de_solo_lectura(const std::filesystem::path& carpeta);

// Creates a folder and its missing parents; the error is the system's text.
std::expected<void, std::string> crear_carpetas(const std::filesystem::path& ruta);

} // namespace quenlora::archivo

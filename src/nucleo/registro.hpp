#pragma once
// The log file "quenlora.log": lines that page scripts add through `anotar_registro`.

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/carpetas.hpp"
#include "base/reloj.hpp"
#include "nucleo/error.hpp"

namespace quenlora::registro {

inline constexpr std::size_t tamano_maximo = 204800;     // bytes; past it the file is cut
inline constexpr std::size_t tamano_tras_corte = 102400; // at most this many last bytes stay

// "2026-03-05T07:08:09Z"; a time before 1970 counts as 1970-01-01T00:00:00Z.
std::string sello_de_tiempo(std::chrono::system_clock::time_point t);

// Only A-Z, a-z, 0-9, "_" and "-", at most 24 of them; "app" when none is left.
std::string limpiar_origen(std::string_view origen);

// Control characters become blanks, runs of white space one blank, no blank at either end,
// at most 600 characters.
std::string limpiar_texto(std::string_view texto);

// What is kept of a file that grew too large: the part of its last 102400 bytes that follows
// the first line break in them. Nothing when the file is not too large. Defined on bytes, so
// a file that is not valid UTF-8 is cut too.
std::optional<std::string> parte_tras_corte(std::string_view contenido);

// Command body: cuts the file when needed and appends one line.
std::expected<void, ErrorApp> anotar_registro(const Carpetas& carpetas, const Reloj& reloj,
                                              std::string_view origen, std::string_view texto);

} // namespace quenlora::registro

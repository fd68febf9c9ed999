#pragma once
// Printer text and ESC/POS primitives: the print buffer, the two checks every printed field
// passes, cutting by the columns characters print as, code page 858 and the three kinds of
// printed line. Nothing here keeps state; the writers only append to the buffer they are given.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace quenlora {

// The bytes for the printer, built whole before anything is sent.
using BufferImpresion = std::string;

inline constexpr std::string_view texto_demasiado_largo =
    "El texto de impresión supera los 300 caracteres";
inline constexpr std::string_view importe_no_valido = "Importe de impresión no válido";

// A print text holds at most this many printable characters; printing never goes beyond them.
inline constexpr std::size_t maximo_imprimibles = 300;

// Modes of `alinear`.
inline constexpr std::uint8_t centrado = 1;
inline constexpr std::uint8_t a_la_izquierda = 0;

// ESC @ (initialise), ESC t 19 (code page 858).
BufferImpresion iniciar_impresion();

// At most 300 printable characters; controls do not count.
std::expected<void, std::string> validar_texto_impresion(std::string_view texto);

// [-]digits[(,|.)1 to 6 digits], ASCII only, at most 32 bytes.
std::expected<void, std::string> validar_importe(std::string_view texto);

// From U+0020 up, except DEL and the C1 controls (U+007F to U+009F).
bool es_imprimible(char32_t c);

// The printable characters of the text, in order, at most the first 300. Text that is not valid
// UTF-8 is read with U+FFFD in place of each faulty sequence.
std::u32string caracteres_imprimibles(std::string_view texto);

// The columns a printable character takes on paper: as many as the bytes `a_cp858` gives it,
// so three for "…" and one for any other. Cutting and filling count these, so that no printed
// line runs past the paper.
std::size_t columnas_impresas(char32_t c);

// The longest run of the text's first printable characters (at most 300) that fits in n
// columns, as UTF-8.
std::string recortar_texto(std::string_view texto, std::size_t n);

// Code page 858 bytes for characters: the upper half of the code page by its table, eight
// typographic marks by ASCII look-alikes ("…" as three dots), anything else as one "?".
std::string a_cp858(std::u32string_view caracteres);

inline constexpr std::size_t sin_limite_de_columnas = static_cast<std::size_t>(-1);

// The printable characters that `recortar_texto(texto, n)` keeps (never more than 300), in
// code page 858, then LF, in one pass.
void escribir_linea(BufferImpresion& buffer, std::string_view texto,
                    std::size_t n = sin_limite_de_columnas);

// ESC a modo.
void alinear(BufferImpresion& buffer, std::uint8_t modo);

// One line of `ancho` columns: the label on the left, cut to the columns the amount leaves,
// the amount with " €" on the right. Only the amount's digits, signs and separators are
// printed, at most 20 columns of it.
void escribir_fila_importe(BufferImpresion& buffer, std::string_view etiqueta,
                           std::string_view importe, std::size_t ancho);

// A line of `ancho` "-".
void escribir_separador(BufferImpresion& buffer, std::size_t ancho);

} // namespace quenlora

/*
 * Turns the annotated byte notation into raw bytes in one left-to-right pass. A token is either a
 * quoted printable-ASCII text or exactly one two-digit hex byte, optionally followed by "*N" to
 * repeat it, and each token must be followed by a blank, a comment or the end. A failure comes
 * back as text prefixed with the line the scan had reached. The reference table below names each
 * document, its width and its byte fixture.
 */
#pragma once
// Reads the annotated byte notation of the printer fixtures (tests/datos/caja/LEEME.md):
// hex bytes, quoted ASCII texts, "*N" repetitions and "#" comments.

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <expected>
#include <string>
#include <string_view>

namespace quenlora::prueba {

inline std::expected<std::string, std::string> leer_bytes_anotados(std::string_view fuente) {
    std::string bytes;
    std::size_t i = 0;
    int linea = 1;
    // linea is captured by reference, so the message carries the line count at the moment the
    // fault is found.
    auto error = [&](std::string que) {
        return std::unexpected("line " + std::to_string(linea) + ": " + std::move(que));
    };
    auto es_hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    while (i < fuente.size()) {
        const char c = fuente[i];
        if (c == '\n') {
            ++linea;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            // A comment runs up to the newline but not past it, so the next pass still counts that
            // line.
            while (i < fuente.size() && fuente[i] != '\n')
                ++i;
        } else {
            std::string pieza;
            if (c == '"') {
                ++i;
                while (true) {
                    // A quoted text cannot span lines: a newline or the end of input before the
                    // closing quote is an error.
                    if (i >= fuente.size() || fuente[i] == '\n') return error("unclosed text");
                    char t = fuente[i++];
                    if (t == '"') break;
                    if (t == '\\') {
                        if (i >= fuente.size()) return error("unclosed text");
                        t = fuente[i++];
                        if (t != '"' && t != '\\') return error("unknown escape");
                    }
                    // Where char is signed, bytes above 0x7F read as negative and fail the t <
                    // 0x20 test, so they are rejected either way.
                    if (t < 0x20 || t > 0x7E) return error("only printable ASCII inside quotes");
                    pieza.push_back(t);
                }
            } else if (i + 1 < fuente.size() && es_hex(c) && es_hex(fuente[i + 1])) {
                pieza.push_back(static_cast<char>(
                    std::strtoul(std::string(fuente.substr(i, 2)).c_str(), nullptr, 16)));
                i += 2;
            } else {
                return error(std::string("unexpected '") + c + "'");
            }
            std::size_t veces = 1;
            if (i < fuente.size() && fuente[i] == '*') {
                std::size_t fin = ++i;
                while (fin < fuente.size() &&
                       std::isdigit(static_cast<unsigned char>(fuente[fin]))) {
                    ++fin;
                }
                if (fin == i) return error("'*' without a count");
                // A count of zero is accepted and drops the token entirely.
                veces = std::stoul(std::string(fuente.substr(i, fin - i)));
                i = fin;
            }
            // After a token, only whitespace, '#' or the end may follow, so "1B1B" and "\"a\"1B"
            // are both rejected.
            if (i < fuente.size() && !std::isspace(static_cast<unsigned char>(fuente[i])) &&
                fuente[i] != '#') {
                return error("tokens must be separated by blanks");
            }
            // For example, "00*3" appends three zero bytes and "\"ab\"*2" appends "abab".
            for (std::size_t k = 0; k < veces; ++k)
                bytes += pieza;
        }
    }
    return bytes;
}

// The reference documents of tests/datos/caja and the bytes each gives at its width.
struct CasoDeReferencia {
    const char* documento;
    std::uint8_t columnas;
    const char* bytes;
};
inline constexpr CasoDeReferencia casos_de_referencia[] = {
    {"ticket_qr.json", 42, "ticket_qr_42.esc"},
    {"ticket_qr.json", 48, "ticket_qr_48.esc"},
    {"pedido.json", 42, "pedido_42.esc"},
    {"cierre_efectivo.json", 42, "cierre_efectivo_42.esc"},
    {"cierre_variado.json", 48, "cierre_variado_48.esc"},
};

} // namespace quenlora::prueba

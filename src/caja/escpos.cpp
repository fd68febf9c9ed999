#include "caja/escpos.hpp"

#include <algorithm>
#include <array>

#include "base/ascii.hpp"
#include "base/utf8.hpp"

namespace quenlora {
namespace {

// The upper half of code page 858, byte 0x80 + index. It is code page 850 with the euro sign
// in place of the dotless i at 0xD5.
constexpr std::array<char16_t, 128> mitad_alta = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x20AC, 0x00CD, 0x00CE, // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8, // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0, // F8
};

void anadir_cp858(std::string& destino, char32_t c) {
    if (ascii::es_imprimible(static_cast<int>(c))) {
        destino.push_back(static_cast<char>(c));
        return;
    }
    const auto it = std::find(mitad_alta.begin(), mitad_alta.end(), c);
    if (it != mitad_alta.end()) {
        destino.push_back(static_cast<char>(0x80 + (it - mitad_alta.begin())));
        return;
    }
    switch (c) {
    case U'\u2013': // en dash
    case U'\u2014': // em dash
        destino.push_back('-');
        return;
    case U'\u2018':
    case U'\u2019':
        destino.push_back('\'');
        return;
    case U'\u201C':
    case U'\u201D':
        destino.push_back('"');
        return;
    case U'\u2022': // bullet
        destino.push_back('*');
        return;
    case U'\u2026': // ellipsis: one column when counted, three when printed
        destino.append("...");
        return;
    default:
        destino.push_back('?');
    }
}

// Calls `f` with each printable character of the text until it answers false.
template <class F> void recorrer_imprimibles(std::string_view texto, F&& f) {
    std::string reparado;
    if (!utf8::es_valido(texto)) {
        reparado = utf8::decodificar_con_perdida(texto);
        texto = reparado;
    }
    for (char32_t c : utf8::Escalares(texto)) {
        if (es_imprimible(c) && !f(c)) return;
    }
}

} // namespace

BufferImpresion iniciar_impresion() {
    return BufferImpresion("\x1B\x40\x1B\x74\x13", 5);
}

bool es_imprimible(char32_t c) {
    return c >= 0x20 && (c < 0x7F || c > 0x9F);
}

std::expected<void, std::string> validar_texto_impresion(std::string_view texto) {
    std::size_t n = 0;
    recorrer_imprimibles(texto, [&](char32_t) { return ++n <= maximo_imprimibles; });
    if (n > maximo_imprimibles) return std::unexpected(std::string(texto_demasiado_largo));
    return {};
}

std::expected<void, std::string> validar_importe(std::string_view texto) {
    const auto no_valido = std::unexpected(std::string(importe_no_valido));
    if (texto.size() > 32) return no_valido;
    std::size_t i = 0;
    if (i < texto.size() && texto[i] == '-') ++i;
    const std::size_t inicio_entero = i;
    while (i < texto.size() && ascii::es_cifra(texto[i]))
        ++i;
    if (i == inicio_entero) return no_valido;
    if (i < texto.size() && (texto[i] == ',' || texto[i] == '.')) {
        ++i;
        const std::size_t inicio_decimales = i;
        while (i < texto.size() && ascii::es_cifra(texto[i]))
            ++i;
        const std::size_t decimales = i - inicio_decimales;
        if (decimales < 1 || decimales > 6) return no_valido;
    }
    if (i != texto.size()) return no_valido;
    return {};
}

std::u32string caracteres_imprimibles(std::string_view texto) {
    std::u32string resultado;
    recorrer_imprimibles(texto, [&](char32_t c) {
        resultado.push_back(c);
        return resultado.size() < maximo_imprimibles;
    });
    return resultado;
}

std::string recortar_texto(std::string_view texto, std::size_t n) {
    const auto caracteres = caracteres_imprimibles(texto);
    std::string resultado;
    for (std::size_t i = 0; i < std::min(n, caracteres.size()); ++i) {
        utf8::anadir(resultado, caracteres[i]);
    }
    return resultado;
}

std::string a_cp858(std::u32string_view caracteres) {
    std::string bytes;
    bytes.reserve(caracteres.size());
    for (char32_t c : caracteres)
        anadir_cp858(bytes, c);
    return bytes;
}

void escribir_linea(BufferImpresion& buffer, std::string_view texto) {
    buffer.append(a_cp858(caracteres_imprimibles(texto)));
    buffer.push_back('\n');
}

void alinear(BufferImpresion& buffer, std::uint8_t modo) {
    buffer.append("\x1B\x61", 2);
    buffer.push_back(static_cast<char>(modo));
}

void escribir_fila_importe(BufferImpresion& buffer, std::string_view etiqueta,
                           std::string_view importe, std::size_t ancho) {
    std::string cifras;
    for (char c : importe) {
        if (cifras.size() == 24) break;
        if (ascii::es_cifra(c) || c == ',' || c == '-' || c == '.') cifras.push_back(c);
    }
    cifras.append(" €");
    const std::string derecha = recortar_texto(cifras, std::min<std::size_t>(ancho, 20));
    const std::size_t n_derecha = utf8::contar(derecha);
    const std::string izquierda = recortar_texto(etiqueta, ancho - n_derecha);
    const std::size_t ocupado = utf8::contar(izquierda) + n_derecha;
    const std::size_t hueco = ancho > ocupado ? ancho - ocupado : 0;
    escribir_linea(buffer, izquierda + std::string(hueco, ' ') + derecha);
}

void escribir_separador(BufferImpresion& buffer, std::size_t ancho) {
    escribir_linea(buffer, std::string(ancho, '-'));
}

} // namespace quenlora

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

// The upper half again, looked up by character: the Latin-1 letters and signs by a direct
// index, the rest (box drawing, the euro sign, a few more) by a search in a short sorted list.
// Where a character were listed twice, the first byte counts, as a search from the start finds.
constexpr std::array<unsigned char, 0x60> desde_latin1 = [] {
    std::array<unsigned char, 0x60> t{};
    for (std::size_t i = mitad_alta.size(); i-- > 0;)
        if (mitad_alta[i] >= 0xA0 && mitad_alta[i] <= 0xFF)
            t[mitad_alta[i] - 0xA0] = static_cast<unsigned char>(0x80 + i);
    return t;
}();

struct Fuera {
    char16_t caracter;
    unsigned char byte;
};
constexpr std::size_t cuantos_fuera = static_cast<std::size_t>(
    std::count_if(mitad_alta.begin(), mitad_alta.end(), [](char16_t c) { return c > 0xFF; }));
constexpr std::array<Fuera, cuantos_fuera> fuera_de_latin1 = [] {
    std::array<Fuera, cuantos_fuera> t{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < mitad_alta.size(); ++i)
        if (mitad_alta[i] > 0xFF) t[n++] = {mitad_alta[i], static_cast<unsigned char>(0x80 + i)};
    // Insertion sort: stable, and usable in a constant expression.
    for (std::size_t i = 1; i < t.size(); ++i)
        for (std::size_t j = i; j > 0 && t[j].caracter < t[j - 1].caracter; --j)
            std::swap(t[j], t[j - 1]);
    return t;
}();

// The byte of the upper half for a character, or 0 when it has none.
unsigned char byte_de_la_mitad_alta(char32_t c) {
    if (c >= 0xA0 && c <= 0xFF) return desde_latin1[c - 0xA0];
    if (c <= 0xFF || c > 0xFFFF) return 0;
    const auto it = std::lower_bound(
        fuera_de_latin1.begin(), fuera_de_latin1.end(), c,
        [](const Fuera& f, char32_t x) { return static_cast<char32_t>(f.caracter) < x; });
    return it != fuera_de_latin1.end() && it->caracter == c ? it->byte : 0;
}

// Writes the code page 858 form of a character at `destino` (room for three bytes); answers how
// many bytes it took.
std::size_t cp858(char32_t c, char* destino) {
    if (ascii::es_imprimible(static_cast<int>(c))) {
        destino[0] = static_cast<char>(c);
        return 1;
    }
    if (const unsigned char b = byte_de_la_mitad_alta(c); b != 0) {
        destino[0] = static_cast<char>(b);
        return 1;
    }
    switch (c) {
    case U'\u2013': // en dash
    case U'\u2014': // em dash
        destino[0] = '-';
        return 1;
    case U'\u2018':
    case U'\u2019':
        destino[0] = '\'';
        return 1;
    case U'\u201C':
    case U'\u201D':
        destino[0] = '"';
        return 1;
    case U'\u2022': // bullet
        destino[0] = '*';
        return 1;
    case U'\u2026': // ellipsis: three columns, see `columnas_impresas`
        destino[0] = destino[1] = destino[2] = '.';
        return 3;
    default:
        destino[0] = '?';
        return 1;
    }
}

// One printed line, built on the stack and added to the buffer whole: at most 300 characters
// of at most three bytes each, and its LF.
class LineaImpresa {
  public:
    void poner(char c) { bytes_[n_++] = c; }
    void poner(char32_t c) {
        if (c >= 0x20 && c < 0x7F)
            bytes_[n_++] = static_cast<char>(c);
        else
            n_ += cp858(c, bytes_.data() + n_);
    }
    void poner_espacios(std::size_t n) {
        std::fill_n(bytes_.data() + n_, n, ' ');
        n_ += n;
    }
    void terminar_en(BufferImpresion& buffer) {
        bytes_[n_++] = '\n';
        buffer.append(bytes_.data(), n_);
    }

  private:
    std::array<char, 3 * maximo_imprimibles + 1> bytes_;
    std::size_t n_ = 0;
};

constexpr std::string_view reemplazo_utf8 = "\xEF\xBF\xBD";

// Calls `f(c, bytes)` with each printable character of the text and its UTF-8 bytes until it
// answers false. Text that is not valid UTF-8 is read as its lossy decoding (each ill-formed
// sequence one U+FFFD), in the same pass: receipts are printed often, and one pass over the
// bytes with no copy keeps that cheap.
template <class F> void recorrer_imprimibles(std::string_view texto, F&& f) {
    for (std::size_t pos = 0; pos < texto.size();) {
        const std::size_t inicio = pos;
        const auto b = static_cast<unsigned char>(texto[pos]);
        char32_t c;
        if (b < 0x80) {
            c = b;
            ++pos;
        } else {
            c = utf8::leer_con_perdida(texto, pos);
        }
        if (!es_imprimible(c)) continue;
        std::string_view bytes = texto.substr(inicio, pos - inicio);
        if (c == utf8::reemplazo) bytes = reemplazo_utf8;
        if (!f(c, bytes)) return;
    }
}

// What the first printable characters of a text take on paper.
struct Tramo {
    std::size_t caracteres = 0;
    std::size_t columnas = 0;
};

// The printable characters of the text (at most 300) that fit in n columns, each passed to
// `f(c, bytes)`. The run stops at the first character that does not fit whole, so that what is
// printed is always the beginning of the text.
template <class F> Tramo primeros_imprimibles(std::string_view texto, std::size_t n, F&& f) {
    Tramo hecho;
    if (n == 0) return hecho;
    recorrer_imprimibles(texto, [&](char32_t c, std::string_view bytes) {
        const std::size_t ancho = columnas_impresas(c);
        if (ancho > n - hecho.columnas) return false;
        f(c, bytes);
        hecho.columnas += ancho;
        return ++hecho.caracteres < maximo_imprimibles && hecho.columnas < n;
    });
    return hecho;
}

} // namespace

BufferImpresion iniciar_impresion() {
    return BufferImpresion("\x1B\x40\x1B\x74\x13", 5);
}

bool es_imprimible(char32_t c) {
    return c >= 0x20 && (c < 0x7F || c > 0x9F);
}

std::size_t columnas_impresas(char32_t c) {
    return c == U'\u2026' ? 3 : 1;
}

std::expected<void, std::string> validar_texto_impresion(std::string_view texto) {
    std::size_t n = 0;
    recorrer_imprimibles(texto,
                         [&](char32_t, std::string_view) { return ++n <= maximo_imprimibles; });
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
    recorrer_imprimibles(texto, [&](char32_t c, std::string_view) {
        resultado.push_back(c);
        return resultado.size() < maximo_imprimibles;
    });
    return resultado;
}

std::string recortar_texto(std::string_view texto, std::size_t n) {
    // A decoded scalar's UTF-8 form is the bytes it was read from, or U+FFFD's for a faulty
    // sequence: the bytes are copied, not encoded again.
    // Runs of characters that lie side by side in the text are copied in one go.
    std::string resultado;
    std::string_view tramo;
    primeros_imprimibles(texto, n, [&](char32_t, std::string_view b) {
        if (!tramo.empty() && tramo.data() + tramo.size() == b.data()) {
            tramo = std::string_view(tramo.data(), tramo.size() + b.size());
            return;
        }
        resultado.append(tramo);
        tramo = b;
    });
    resultado.append(tramo);
    return resultado;
}

std::string a_cp858(std::u32string_view caracteres) {
    std::string bytes;
    bytes.reserve(caracteres.size());
    char uno[3];
    for (char32_t c : caracteres)
        bytes.append(uno, cp858(c, uno));
    return bytes;
}

void escribir_linea(BufferImpresion& buffer, std::string_view texto, std::size_t n) {
    LineaImpresa linea;
    primeros_imprimibles(texto, n, [&](char32_t c, std::string_view) { linea.poner(c); });
    linea.terminar_en(buffer);
}

void alinear(BufferImpresion& buffer, std::uint8_t modo) {
    buffer.append("\x1B\x61", 2);
    buffer.push_back(static_cast<char>(modo));
}

void escribir_fila_importe(BufferImpresion& buffer, std::string_view etiqueta,
                           std::string_view importe, std::size_t ancho) {
    // The amount's side: its digits, signs and separators (at most 24), a space and the euro
    // sign, cut to 20 columns, or the width when narrower.
    std::array<char, 24> cifras{};
    std::size_t n_cifras = 0;
    for (char c : importe) {
        if (n_cifras == cifras.size()) break;
        if (ascii::es_cifra(c) || c == ',' || c == '-' || c == '.') cifras[n_cifras++] = c;
    }
    const std::size_t n_derecha = std::min(n_cifras + 2, std::min<std::size_t>(ancho, 20));

    // One printed line holds at most 300 characters: the label, the gap, then the amount.
    LineaImpresa linea;
    const Tramo izquierda = primeros_imprimibles(
        etiqueta, ancho - n_derecha, [&](char32_t c, std::string_view) { linea.poner(c); });
    std::size_t quedan = maximo_imprimibles - izquierda.caracteres;
    const std::size_t ocupado = izquierda.columnas + n_derecha;
    const std::size_t hueco = std::min(ancho > ocupado ? ancho - ocupado : 0, quedan);
    linea.poner_espacios(hueco);
    quedan -= hueco;
    for (std::size_t i = 0; i < std::min(n_derecha, quedan); ++i) {
        if (i < n_cifras)
            linea.poner(cifras[i]);
        else
            linea.poner(i == n_cifras ? U' ' : U'\u20AC');
    }
    linea.terminar_en(buffer);
}

void escribir_separador(BufferImpresion& buffer, std::size_t ancho) {
    buffer.append(std::min(ancho, maximo_imprimibles), '-');
    buffer.push_back('\n');
}

} // namespace quenlora

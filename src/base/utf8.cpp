/*
 * Validates, decodes and classifies UTF-8 by Unicode scalar value. inicio_de and secuencia hold
 * the well-formedness rules: the lead byte fixes the length and the range allowed for the second
 * byte. es_valido, decodificar_con_perdida and leer_con_perdida build on these rules. leer and
 * everything that calls it (contar, cortar, recortar, dividir_en_blancos) assume valid input and
 * only decode bit patterns. anadir encodes one scalar back, and the predicates test code points
 * against fixed lists.
 */
#include "base/utf8.hpp"

#include <utility>

namespace quenlora::utf8 {
namespace {

// Length of the sequence announced by a lead byte, and the range its second byte must lie in
// (the rest are plain continuation bytes), so overlong forms and surrogates are ill-formed.
struct Inicio {
    int largo;
    unsigned char minimo;
    unsigned char maximo;
};

Inicio inicio_de(unsigned char b) {
    if (b < 0x80) return {1, 0, 0};
    if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
    // E0 needs A0 or more to exclude overlong three-byte forms, and ED stops at 9F to exclude the
    // surrogates D800-DFFF. Likewise F0 needs 90 to exclude overlong four-byte forms, and F4 stops
    // at 8F to stay at or below U+10FFFF.
    if (b == 0xE0) return {3, 0xA0, 0xBF};
    if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) return {3, 0x80, 0xBF};
    if (b == 0xED) return {3, 0x80, 0x9F};
    if (b == 0xF0) return {4, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
    if (b == 0xF4) return {4, 0x80, 0x8F};
    // Stray continuation bytes 80-BF, C0, C1 (which could only start overlong forms) and F5-FF
    // start nothing.
    return {0, 0, 0};
}

// Length of the well-formed sequence at `pos`, or 0 with `mal` set to the length of the maximal
// ill-formed subpart (at least 1).
std::size_t secuencia(std::string_view b, std::size_t pos, std::size_t& mal) {
    // The caller must pass pos < b.size().
    const auto ini = inicio_de(static_cast<unsigned char>(b[pos]));
    if (ini.largo == 1) return 1;
    if (ini.largo == 0) {
        mal = 1;
        return 0;
    }
    std::size_t i = 1;
    for (; i < static_cast<std::size_t>(ini.largo); ++i) {
        // A sequence cut off by the end of the input is ill-formed, and mal counts the bytes seen
        // before the cut.
        if (pos + i >= b.size()) break;
        const auto c = static_cast<unsigned char>(b[pos + i]);
        const unsigned char lo = i == 1 ? ini.minimo : 0x80;
        const unsigned char hi = i == 1 ? ini.maximo : 0xBF;
        if (c < lo || c > hi) break;
    }
    if (i == static_cast<std::size_t>(ini.largo)) return i;
    // mal counts the lead byte and the continuation bytes accepted so far, so it is at least 1.
    // For E2 82 41, mal is 2: E2 82 become one U+FFFD and 41 is read next as "A".
    mal = i;
    return 0;
}

} // namespace

bool es_valido(std::string_view bytes) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t mal = 0;
        const auto n = secuencia(bytes, pos, mal);
        if (n == 0) return false;
        pos += n;
    }
    return true;
}

std::string decodificar_con_perdida(std::string_view bytes) {
    std::string salida;
    // The reservation is only a guess: each replaced subpart adds three bytes, so a lone 0xFF
    // grows to three.
    salida.reserve(bytes.size());
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t mal = 0;
        const auto n = secuencia(bytes, pos, mal);
        if (n == 0) {
            anadir(salida, reemplazo);
            pos += mal;
        } else {
            salida.append(bytes.substr(pos, n));
            pos += n;
        }
    }
    return salida;
}

void anadir(std::string& d, char32_t c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = reemplazo;
    // The lead byte carries the length marker and each continuation byte carries six bits; for
    // example, U+00E9 becomes C3 A9.
    if (c < 0x80) {
        d.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        d.push_back(static_cast<char>(0xC0 | (c >> 6)));
        d.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        d.push_back(static_cast<char>(0xE0 | (c >> 12)));
        d.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        d.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        d.push_back(static_cast<char>(0xF0 | (c >> 18)));
        d.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        d.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        d.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

char32_t leer(std::string_view t, std::size_t& pos) {
    const auto b0 = static_cast<unsigned char>(t[pos]);
    const auto largo = inicio_de(b0).largo;
    char32_t c = 0;
    switch (largo) {
    case 1:
        c = b0;
        break;
    case 2:
        c = b0 & 0x1F;
        break;
    case 3:
        c = b0 & 0x0F;
        break;
    case 4:
        c = b0 & 0x07;
        break;
    default: // not valid UTF-8: step one byte so a caller can never loop forever
        ++pos;
        return reemplazo;
    }
    // Continuation bytes are not checked here; their low six bits are taken as they are, and a
    // sequence cut off at the end stops early.
    for (int i = 1; i < largo && pos + i < t.size(); ++i) {
        c = (c << 6) | (static_cast<unsigned char>(t[pos + i]) & 0x3F);
    }
    pos += static_cast<std::size_t>(largo);
    // Clamps pos when the last sequence is truncated, so loops that run until texto.size() still
    // stop.
    if (pos > t.size()) pos = t.size();
    return c;
}

char32_t leer_con_perdida(std::string_view bytes, std::size_t& pos) {
    std::size_t mal = 0;
    // secuencia checks the whole sequence first, so leer decodes only well-formed bytes here. The
    // skip also matches what decodificar_con_perdida replaces.
    if (secuencia(bytes, pos, mal) == 0) {
        pos += mal;
        return reemplazo;
    }
    return leer(bytes, pos);
}

bool es_espacio_blanco(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

bool es_control(char32_t c) {
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}

bool es_invisible(char32_t c) {
    // Ranges of Unicode 15.1's general category Cf and Default_Ignorable_Code_Point, merged.
    static constexpr std::pair<char32_t, char32_t> rangos[] = {
        {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x0600, 0x0605},   {0x061C, 0x061C},
        {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},
        {0x115F, 0x1160},   {0x17B4, 0x17B5},   {0x180B, 0x180F},   {0x200B, 0x200F},
        {0x202A, 0x202E},   {0x2060, 0x206F},   {0x3164, 0x3164},   {0xFE00, 0xFE0F},
        {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFFB},   {0x110BD, 0x110BD},
        {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
        {0xE0000, 0xE0FFF},
    };
    // A linear scan over ranges listed in ascending order.
    for (const auto& [desde, hasta] : rangos)
        if (c >= desde && c <= hasta) return true;
    return false;
}

std::size_t contar(std::string_view texto) {
    std::size_t n = 0;
    // Adds one for each leer call, so on invalid input each byte that starts nothing counts as
    // one.
    for (std::size_t pos = 0; pos < texto.size(); ++n)
        leer(texto, pos);
    return n;
}

std::string_view cortar(std::string_view texto, std::size_t n) {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < n && pos < texto.size(); ++i)
        leer(texto, pos);
    // The cut falls on a scalar boundary: n past the count gives the whole text, and n of 0 gives
    // "".
    return texto.substr(0, pos);
}

std::string_view recortar(std::string_view texto) {
    // inicio stays at texto.size() to mean "nothing found yet", and fin ends just after the last
    // non-blank scalar, so " a b " gives "a b".
    std::size_t inicio = texto.size();
    std::size_t fin = 0;
    for (std::size_t pos = 0; pos < texto.size();) {
        const std::size_t antes = pos;
        if (!es_espacio_blanco(leer(texto, pos))) {
            if (inicio == texto.size()) inicio = antes;
            fin = pos;
        }
    }
    // Empty or all-blank input yields an empty view at the start of texto.
    if (inicio == texto.size()) return texto.substr(0, 0);
    return texto.substr(inicio, fin - inicio);
}

std::vector<std::string_view> dividir_en_blancos(std::string_view texto) {
    std::vector<std::string_view> piezas;
    std::size_t inicio = 0;
    bool dentro = false;
    for (std::size_t pos = 0; pos < texto.size();) {
        const std::size_t antes = pos;
        const bool blanco = es_espacio_blanco(leer(texto, pos));
        // A blank closes a piece only while one is open, so leading blanks and runs of blanks make
        // no empty piece.
        if (blanco && dentro) {
            piezas.push_back(texto.substr(inicio, antes - inicio));
            dentro = false;
        } else if (!blanco && !dentro) {
            inicio = antes;
            dentro = true;
        }
    }
    // The last piece runs to the end when no blank follows it.
    if (dentro) piezas.push_back(texto.substr(inicio));
    return piezas;
}

} // namespace quenlora::utf8

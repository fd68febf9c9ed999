/*
 * Turns the host part of a URL into its serialised form. analizar_host chooses the path: text in
 * brackets goes to the IPv6 parser, and a host of a non-special scheme is checked for forbidden
 * code points and percent-encoded as an opaque host. A special host is percent-decoded,
 * lower-cased and checked. It is then read as IPv4 when its last label looks numeric, and
 * otherwise returned as a domain. etiquetas splits on dots for both the numeric-ending test and
 * the IPv4 parser, and the helpers share no state.
 */
#include "base/url.hpp"

// Hosts: domains, IPv4 and IPv6 addresses, opaque hosts.

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <utility>
#include <vector>

#include "base/ascii.hpp"

namespace quenlora::url {
namespace {

using namespace ascii;

// NUL is tested on its own because a string_view built from a C string literal ends at the first
// NUL, so the list cannot hold it.
bool prohibido_en_host(unsigned char c) {
    return c == 0 || std::string_view("\t\n\r #/:<>?@[\\]^|").contains(static_cast<char>(c));
}

// Always yields at least one label, and empty labels are kept: "a..b." gives "a", "", "b", "".
// When find returns npos, substr clamps the length to the rest of the text.
std::vector<std::string_view> etiquetas(std::string_view dominio) {
    std::vector<std::string_view> partes;
    for (std::size_t desde = 0;;) {
        const auto hasta = dominio.find('.', desde);
        partes.push_back(dominio.substr(desde, hasta - desde));
        if (hasta == std::string_view::npos) return partes;
        desde = hasta + 1;
    }
}

// A number in decimal, octal ("0" prefix) or hex ("0x" prefix); values past 2^32 are capped,
// since any such value is already out of range.
std::optional<std::uint64_t> numero_ipv4(std::string_view t) {
    if (t.empty()) return std::nullopt;
    int base = 10;
    // A lone "0" is too short for either prefix and stays decimal. "0x" with nothing after it
    // leaves the loop unrun and yields 0.
    if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        t.remove_prefix(2);
        base = 16;
    } else if (t.size() >= 2 && t[0] == '0') {
        t.remove_prefix(1);
        base = 8;
    }
    std::uint64_t valor = 0;
    for (const char ch : t) {
        const int c = static_cast<unsigned char>(ch);
        const bool valido = base == 16   ? es_hex(c)
                            : base == 10 ? es_cifra(c)
                                         : c >= '0' && c <= '7';
        if (!valido) return std::nullopt;
        // valor_hex also gives the value of decimal and octal digits. The cap keeps valor * base
        // from overflowing on long digit runs.
        valor = std::min<std::uint64_t>(valor * base + valor_hex(c), 1ULL << 33);
    }
    return valor;
}

// A domain whose last label looks numeric must be an IPv4 address or nothing.
bool termina_en_numero(std::string_view dominio) {
    auto partes = etiquetas(dominio);
    // A single trailing dot is ignored, as in "1.2.3.4."; a domain that is only "" has nothing
    // numeric.
    if (partes.back().empty()) {
        if (partes.size() == 1) return false;
        partes.pop_back();
    }
    const auto ultima = partes.back();
    // A digit-only label counts as numeric however large it is. Any other label counts when it
    // parses as decimal, octal or hex, so "foo.0x1" is sent to the IPv4 parser and fails there on
    // "foo".
    if (!ultima.empty() && std::all_of(ultima.begin(), ultima.end(), es_cifra)) return true;
    return numero_ipv4(ultima).has_value();
}

std::expected<std::string, std::string> ipv4(std::string_view dominio) {
    auto partes = etiquetas(dominio);
    if (partes.back().empty() && partes.size() > 1) partes.pop_back();
    if (partes.size() > 4) return std::unexpected("IPv4 address with more than four parts");
    std::vector<std::uint64_t> numeros;
    for (const auto parte : partes) {
        const auto n = numero_ipv4(parte);
        if (!n) return std::unexpected("invalid IPv4 address");
        numeros.push_back(*n);
    }
    for (std::size_t i = 0; i + 1 < numeros.size(); ++i)
        if (numeros[i] > 255) return std::unexpected("IPv4 address part out of range");
    // The last part fills every byte the earlier parts leave, so with n parts it must be below
    // 2^(8*(5-n)). With two parts that means up to 2^24-1.
    if (numeros.back() >= (1ULL << (8 * (5 - numeros.size()))))
        return std::unexpected("IPv4 address out of range");
    std::uint64_t direccion = numeros.back();
    for (std::size_t i = 0; i + 1 < numeros.size(); ++i)
        direccion += numeros[i] << (8 * (3 - i));
    std::string texto;
    for (int i = 3; i >= 0; --i) {
        texto += std::to_string((direccion >> (8 * i)) & 0xFF);
        if (i > 0) texto += '.';
    }
    return texto;
}

// Kept whole: the IPv6 address parser's steps, one loop each, in the order the URL standard walks
// them. NOLINTNEXTLINE(readability-function-cognitive-complexity)
std::expected<std::string, std::string> ipv6(std::string_view t) {
    const auto error = std::unexpected(std::string("invalid IPv6 address"));
    std::array<std::uint16_t, 8> dir{};
    std::size_t pieza = 0;
    std::optional<std::size_t> comprimir;
    std::size_t p = 0;
    // Past the end, en returns fin, so every lookahead can be compared without a bounds check.
    const auto en = [&](std::size_t i) {
        return i < t.size() ? static_cast<unsigned char>(t[i]) : fin;
    };
    if (en(p) == ':') {
        if (en(p + 1) != ':') return error;
        p += 2;
        // comprimir marks where the pieces after "::" start; they are written from there and moved
        // to the end after the loop.
        comprimir = ++pieza;
    }
    while (en(p) != fin) {
        if (pieza == 8) return error;
        if (en(p) == ':') {
            if (comprimir) return error;
            ++p;
            comprimir = ++pieza;
            continue;
        }
        unsigned valor = 0;
        std::size_t largo = 0;
        // At most four hex digits make a piece; a fifth is left unread and fails at the character
        // checks below.
        for (; largo < 4 && es_hex(en(p)); ++largo, ++p)
            valor = valor * 16 + valor_hex(en(p));
        if (en(p) == '.') {
            // An embedded IPv4 address fills the last two pieces.
            if (largo == 0 || pieza > 6) return error;
            // The hex digits just read are read again as the first decimal part of the embedded
            // address.
            p -= largo;
            int vistos = 0;
            while (en(p) != fin) {
                if (vistos > 0) {
                    if (en(p) != '.' || vistos >= 4) return error;
                    ++p;
                }
                if (!es_cifra(en(p))) return error;
                std::optional<unsigned> parte;
                for (; es_cifra(en(p)); ++p) {
                    // A part that is already 0 may take no more digits, so "01" fails while "0"
                    // passes.
                    if (parte == 0u) return error; // no leading zeros
                    parte = parte.value_or(0) * 10 + static_cast<unsigned>(en(p) - '0');
                    if (*parte > 255) return error;
                }
                dir[pieza] = static_cast<std::uint16_t>(dir[pieza] * 0x100 + *parte);
                ++vistos;
                // Every two decimal parts fill one 16-bit piece, high byte first.
                if (vistos == 2 || vistos == 4) ++pieza;
            }
            if (vistos != 4) return error;
            break;
        }
        if (en(p) == ':') {
            // A single trailing ":" fails. A trailing "::" passes here and is taken by the ':'
            // branch at the top of the loop.
            if (en(++p) == fin) return error;
        } else if (en(p) != fin) {
            return error;
        }
        dir[pieza++] = static_cast<std::uint16_t>(valor);
    }
    if (comprimir) {
        // Moves the pieces written after "::" to the end, last first. For "1::2", the 2 sits at
        // index 2 with comprimir 2, and one swap moves it to index 7, giving 1,0,0,0,0,0,0,2.
        for (std::size_t cambios = pieza - *comprimir, i = 7; i != 0 && cambios > 0; --i, --cambios)
            std::swap(dir[i], dir[*comprimir + cambios - 1]);
    } else if (pieza != 8) {
        return error;
    }
    // The first longest run of two or more zero pieces is written as "::".
    std::optional<std::size_t> hueco;
    // Starting at 1 means a lone zero piece is never compressed. The strict ">" keeps the first of
    // several equally long runs.
    std::size_t mayor = 1;
    for (std::size_t i = 0; i < 8;) {
        std::size_t j = i;
        while (j < 8 && dir[j] == 0)
            ++j;
        if (j - i > mayor) {
            hueco = i;
            mayor = j - i;
        }
        i = j == i ? i + 1 : j;
    }
    std::string texto = "[";
    for (std::size_t i = 0; i < 8; ++i) {
        if (hueco && i >= *hueco && i < *hueco + mayor) {
            // The piece before a middle or trailing run already wrote its ":", so one more is
            // added; a run at the start writes both. For example, 1,0,0,0,0,0,0,2 gives "[1::2]".
            if (i == *hueco) texto += i == 0 ? "::" : ":";
            continue;
        }
        char cifras[4];
        // Lower-case hex without leading zeros; four characters always hold a 16-bit value.
        texto.append(cifras, std::to_chars(cifras, cifras + 4, dir[i], 16).ptr);
        if (i != 7) texto += ':';
    }
    return texto + "]";
}

} // namespace

std::expected<std::string, std::string> analizar_host(std::string_view t, bool especial) {
    // An empty host is accepted only for non-special schemes, as "".
    if (t.empty()) {
        if (especial) return std::unexpected("empty host");
        return std::string();
    }
    if (t.starts_with('[')) {
        if (!t.ends_with(']')) return std::unexpected("unclosed IPv6 address");
        return ipv6(t.substr(1, t.size() - 2));
    }
    if (!especial) {
        for (const char c : t)
            if (prohibido_en_host(static_cast<unsigned char>(c)))
                return std::unexpected("forbidden code point in host");
        // Opaque hosts keep "%" as written; only C0 controls and bytes above 0x7E are encoded.
        return codificar_porcentajes(t, Conjunto::control_c0);
    }
    // Decoding comes first, so "%41" counts as "A". A "%" left after decoding (one not followed by
    // two hex digits) is refused below.
    std::string dominio = decodificar_porcentajes(t);
    for (char& c : dominio) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80) return std::unexpected("non-ASCII host: IDNA is not supported");
        if (prohibido_en_host(b) || es_control(b) || b == '%')
            return std::unexpected("forbidden code point in host");
        // Lower-casing happens before the "xn--" test, so labels written "XN--" are refused too.
        c = a_minuscula(c);
    }
    for (const auto etiqueta : etiquetas(dominio))
        if (etiqueta.starts_with("xn--"))
            return std::unexpected("punycode host label: IDNA is not supported");
    if (termina_en_numero(dominio)) return ipv4(dominio);
    return dominio;
}

} // namespace quenlora::url

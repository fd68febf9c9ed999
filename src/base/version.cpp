/*
 * Parses version strings of the form major.minor.patch, with an optional "-" pre-release part and
 * "+" build part, and orders them. Version::leer first validates and drops the build part, then
 * reads the pre-release identifiers, then the three numbers, and refuses the whole text if any
 * piece is malformed. Because the build part is not kept, it plays no part in ordering.
 * operator<=> compares the three numbers, then the pre-release identifiers through
 * comparar_identificador.
 */
#include "base/version.hpp"

#include <algorithm>
#include <charconv>
#include <tuple>

#include "base/ascii.hpp"

namespace quenlora {
namespace {

bool solo_digitos(std::string_view t) {
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return ascii::es_cifra(c); });
}

// A number part: digits only, no leading zero unless it is "0".
std::optional<std::uint64_t> numero(std::string_view t) {
    // "0" is allowed but "01" is not. from_chars fails on values above 2^64-1, so such digit runs
    // are refused too.
    if (!solo_digitos(t) || (t.size() > 1 && t[0] == '0')) return std::nullopt;
    std::uint64_t n = 0;
    auto [fin, error] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (error != std::errc() || fin != t.data() + t.size()) return std::nullopt;
    return n;
}

// Identifiers of the pre-release or the build: non-empty runs of [0-9A-Za-z-].
std::optional<std::vector<std::string>> identificadores(std::string_view t) {
    std::vector<std::string> partes;
    while (true) {
        auto punto = t.find('.');
        auto parte = t.substr(0, punto);
        if (parte.empty() || !std::all_of(parte.begin(), parte.end(), [](char c) {
                return ascii::es_alfanumerico(c) || c == '-';
            }))
            return std::nullopt;
        partes.emplace_back(parte);
        if (punto == std::string_view::npos) return partes;
        t.remove_prefix(punto + 1);
    }
}

std::strong_ordering comparar_identificador(const std::string& a, const std::string& b) {
    const bool na = solo_digitos(a);
    const bool nb = solo_digitos(b);
    if (na && nb) {
        // Without leading zeros a longer number is a larger one.
        if (a.size() != b.size()) return a.size() <=> b.size();
        return a.compare(b) <=> 0;
    }
    // Numeric identifiers rank below alphanumeric ones; two alphanumeric identifiers compare byte
    // by byte.
    if (na != nb) return na ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.compare(b) <=> 0;
}

} // namespace

std::optional<Version> Version::leer(std::string_view texto) {
    // The build part is cut first because its identifiers may contain "-": in "1.0.0+a-b" that "-"
    // belongs to the build.
    if (auto mas = texto.find('+'); mas != std::string_view::npos) {
        if (!identificadores(texto.substr(mas + 1))) return std::nullopt;
        texto = texto.substr(0, mas);
    }
    Version v;
    // The first "-" starts the pre-release, whose identifiers may contain more hyphens:
    // "1.0.0-a-b" has the single identifier "a-b".
    if (auto guion = texto.find('-'); guion != std::string_view::npos) {
        auto previa = identificadores(texto.substr(guion + 1));
        if (!previa) return std::nullopt;
        for (const auto& p : *previa)
            if (solo_digitos(p) && !numero(p)) return std::nullopt;
        v.previa = std::move(*previa);
        texto = texto.substr(0, guion);
    }
    std::uint64_t* campos[] = {&v.mayor, &v.menor, &v.parche};
    for (std::size_t i = 0; i < 3; ++i) {
        auto punto = texto.find('.');
        if ((i < 2) == (punto == std::string_view::npos)) return std::nullopt;
        auto n = numero(texto.substr(0, punto));
        if (!n) return std::nullopt;
        *campos[i] = *n;
        texto = i < 2 ? texto.substr(punto + 1) : std::string_view{};
    }
    return v;
}

std::strong_ordering Version::operator<=>(const Version& o) const {
    if (auto c = std::tie(mayor, menor, parche) <=> std::tie(o.mayor, o.menor, o.parche); c != 0)
        return c;
    // A release ranks above any of its pre-releases.
    if (previa.empty() || o.previa.empty()) return previa.empty() <=> o.previa.empty();
    // With one list a prefix of the other, the longer list ranks higher: "1.0.0-a" is below
    // "1.0.0-a.1".
    for (std::size_t i = 0; i < std::min(previa.size(), o.previa.size()); ++i)
        if (auto c = comparar_identificador(previa[i], o.previa[i]); c != 0) return c;
    return previa.size() <=> o.previa.size();
}

} // namespace quenlora

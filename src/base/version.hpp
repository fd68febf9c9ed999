#pragma once
// Semantic versions ("47.0.0", "48.1.0-beta.2+build.7") read and ordered by their precedence:
// the numbers first, then a pre-release below the plain release, identifier by identifier; the
// build suffix after "+" takes no part.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlora {

struct Version {
    std::uint64_t mayor = 0;
    std::uint64_t menor = 0;
    std::uint64_t parche = 0;
    // The dot-separated identifiers after "-"; empty for a release.
    std::vector<std::string> previa;

    // None unless the whole text is a semantic version (no leading "v", no blanks, no
    // leading zeros in numbers).
    static std::optional<Version> leer(std::string_view texto);

    std::strong_ordering operator<=>(const Version& otra) const;
    bool operator==(const Version& otra) const { return (*this <=> otra) == 0; }
};

} // namespace quenlora

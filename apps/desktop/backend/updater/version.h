#pragma once
// Version texts as the update check compares them: three unsigned numbers, read leniently.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarvek::backend {

struct VersionTriple {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;

    auto operator<=>(const VersionTriple&) const = default;
};

// Leading lower-case "v"s dropped, white space trimmed, then the pieces between dots: each gives the
// run of ASCII digits at its start; a piece with no digits there (or too many) is dropped and the
// later numbers move up. Missing numbers are 0, numbers past the third are ignored. Never fails.
VersionTriple parse_version(std::string_view text);

// Whether `latest` names a newer version than `current`.
bool is_newer_version(std::string_view latest, std::string_view current);

// The longest version text a version file may publish.
inline constexpr std::size_t max_version_text = 32;

// Whether a published version is a short version text: digits and dots only, at most
// max_version_text characters (the empty text included).
bool is_short_version_text(std::string_view text);

}  // namespace tarvek::backend

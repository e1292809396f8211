/*
 * Turns version texts into number triples so that they compare by value and not as text, and
 * separately checks whether a text is plain digits and dots. is_newer_version runs both sides
 * through the same lenient parser, so 1.0.10 ranks above 1.0.2.
 */
#include "apps/desktop/backend/updater/version.h"

#include <array>
#include <optional>

#include "core/text/unicode.h"

namespace tarvek::backend {

namespace {

// The number that the digits at the start of the piece spell, if any and if it fits.
std::optional<std::uint64_t> leading_number(std::string_view piece) {
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (const char c : piece) {
        if (c < '0' || c > '9') break;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying whether value * 10 + digit still fits. With value
        // 1844674407370955161, digit 5 gives exactly UINT64_MAX and passes; digit 6 lowers the
        // quotient to 1844674407370955160 and the piece is refused.
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
        ++digits;
    }
    if (digits == 0) return std::nullopt;
    return value;
}

}  // namespace

VersionTriple parse_version(std::string_view text) {
    while (!text.empty() && text.front() == 'v') text.remove_prefix(1);
    text = core::trim_white_space(text);

    std::array<std::uint64_t, 3> numbers{};
    std::size_t kept = 0;
    while (kept < numbers.size()) {
        const auto dot = text.find('.');
        // Without a further dot, substr takes the whole rest. kept advances only when a number was
        // read, so 1.x.3 gives 1, 3, 0.
        if (const auto number = leading_number(text.substr(0, dot))) numbers[kept++] = *number;
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    return {numbers[0], numbers[1], numbers[2]};
}

bool is_newer_version(std::string_view latest, std::string_view current) {
    return parse_version(latest) > parse_version(current);
}

bool is_short_version_text(std::string_view text) {
    if (text.size() > max_version_text) return false;
    for (const char c : text)
        if ((c < '0' || c > '9') && c != '.') return false;
    return true;
}

}  // namespace tarvek::backend

#pragma once
// Unicode text helpers over UTF-8, from ICU with the root locale (never the process locale).

#include <string>
#include <string_view>

namespace tarvek::core {

// Whether a code point has the Unicode White_Space property.
bool is_white_space(char32_t code_point);
// The same for an ASCII byte (tab, line feed, vertical tab, form feed, carriage return, blank).
constexpr bool is_ascii_white_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

namespace detail {
std::string_view trim_white_space_at_ends(std::string_view text);
}

// The text without leading and trailing White_Space characters.
inline std::string_view trim_white_space(std::string_view text) {
    // Most texts start and end with ASCII that is no white space: nothing to trim, nothing to decode.
    const auto kept = [](char c) {
        return static_cast<unsigned char>(c) < 0x80 && !is_ascii_white_space(static_cast<unsigned char>(c));
    };
    return text.empty() || (kept(text.front()) && kept(text.back())) ? text : detail::trim_white_space_at_ends(text);
}

// Full Unicode case mappings ("ß" upper-cases to "SS"). Invalid UTF-8 is mapped as U+FFFD.
std::string to_lower_full(std::string_view text);
std::string to_upper_full(std::string_view text);

// Folds only the letters A to Z (or a to z); every other byte stays.
std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);

}  // namespace tarvek::core

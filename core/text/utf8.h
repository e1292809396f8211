#pragma once
// UTF-8 decoding and encoding over std::string bytes.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarvek::core {

// Decodes the code point starting at text[pos] and advances pos past it.
// Returns nothing (pos unchanged) for an invalid, overlong, surrogate or truncated sequence.
std::optional<char32_t> decode_utf8_at(std::string_view text, std::size_t& pos);

bool is_valid_utf8(std::string_view text);

// Appends the UTF-8 form of a Unicode scalar value.
void append_utf8(std::string& out, char32_t code_point);

// The text with every invalid sequence replaced by U+FFFD, built in one buffer of its final size.
std::string sanitize_utf8(std::string_view text);

// The text without one leading byte-order mark (U+FEFF), which some exporters write first.
std::string_view drop_byte_order_mark(std::string_view text);

}  // namespace tarvek::core

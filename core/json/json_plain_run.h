#pragma once
// The bytes a JSON string holds as they are, found a block at a time: the one scan behind both the
// writer's copying and the scanner's reading of string contents.

#include <cstddef>
#include <string_view>

namespace tarvek::core {

// True for '"', '\\', U+0000..U+001F and every byte of a non-ASCII sequence.
inline bool json_string_byte_needs_care(unsigned char c) { return c == '"' || c == '\\' || c < 0x20 || c >= 0x80; }

// The length of text's leading run of bytes that need no care.
std::size_t json_plain_run(std::string_view text);

}  // namespace tarvek::core

#pragma once
// Compact JSON output appended to one buffer.

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvek::core {

// A JSON string. Escapes only '"', '\\' and U+0000..U+001F (\b \t \n \f \r, else \u00xx in lower-case
// hex); everything else, '/' and non-ASCII included, is written as its UTF-8 bytes. Invalid UTF-8 is
// written as U+FFFD, so the output always reads back.
void append_json_string(std::string& out, std::string_view text);

// A plain decimal integer.
void append_json_unsigned(std::string& out, std::uint64_t value);

}  // namespace tarvek::core

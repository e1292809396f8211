#pragma once
// Compact JSON output appended to one buffer: a std::string, or a SecretBuffer for text that holds a
// vault's secrets (an unlock's answer, the text a save seals).
//
// What is written may be a secret even in a std::string, so the buffer never grows behind our back:
// each string makes room for itself, and for json_spare_room bytes after it, before it is written, and
// a buffer that must grow is copied to a larger one and wiped before it is released (a SecretBuffer
// does that itself). The keys, ids, dates and numbers written between two strings of a record fit in
// that spare room.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/secret_buffer.h"

namespace tarvek::core {

// Free capacity every append_json_string leaves in its buffer.
inline constexpr std::size_t json_spare_room = 1024;

// A JSON string. Escapes only '"', '\\' and U+0000..U+001F (\b \t \n \f \r, else \u00xx in lower-case
// hex); everything else, '/' and non-ASCII included, is written as its UTF-8 bytes. Invalid UTF-8 is
// written as U+FFFD, so the output always reads back.
// Out is std::string or SecretBuffer.
template <class Out>
void append_json_string(Out& out, std::string_view text);

// A plain decimal integer.
template <class Out>
void append_json_unsigned(Out& out, std::uint64_t value);

// Makes out's capacity at least its size + more + json_spare_room; when it must grow, the old buffer
// is wiped before it is released.
void reserve_json_room(std::string& out, std::size_t more);
void reserve_json_room(SecretBuffer& out, std::size_t more);

}  // namespace tarvek::core

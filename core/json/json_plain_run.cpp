#include "core/json/json_plain_run.h"

#include <cstdint>
#include <cstring>

#include "core/text/byte_blocks.h"

namespace tarvek::core {
namespace {

using byte_blocks::every_byte;

// Set high bits mark the bytes that are zero; exact as a test of whether any byte is.
constexpr std::uint64_t zero_bytes(std::uint64_t v) { return (v - every_byte(0x01)) & ~v & every_byte(0x80); }

// False only when none of the eight bytes needs care; true may be a false alarm past a real one.
bool word_needs_care(std::uint64_t word) {
    const std::uint64_t high_or_control = word | ((word - every_byte(0x20)) & ~word);
    return ((high_or_control & every_byte(0x80)) | zero_bytes(word ^ every_byte('"')) |
            zero_bytes(word ^ every_byte('\\'))) != 0;
}

}  // namespace

std::size_t json_plain_run(std::string_view text) {
    std::size_t run = 0;
    while (run < text.size()) {
        if (run + 8 <= text.size()) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + run, sizeof word);
            if (!word_needs_care(word)) {
                run += 8;
                continue;
            }
        }
        if (json_string_byte_needs_care(static_cast<unsigned char>(text[run]))) break;
        ++run;
    }
    return run;
}

}  // namespace tarvek::core

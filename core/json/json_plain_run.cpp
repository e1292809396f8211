/*
 * Measures how many leading bytes of a string need no escaping or decoding, testing whole blocks
 * first and the remainder byte by byte.
 */
#include "core/json/json_plain_run.h"

#include <bit>
#include <cstdint>

#include "core/text/byte_blocks.h"

namespace tarvek::core {

std::size_t json_plain_run(std::string_view text) {
    std::size_t run = 0;
    for (; run + byte_blocks::block <= text.size(); run += byte_blocks::block) {
        const char* bytes = text.data() + run;
        // These four tests must match `json_string_byte_needs_care`, or the result would depend on
        // where a byte sits.
        const std::uint32_t care = byte_blocks::high(bytes) | byte_blocks::controls(bytes) |
                                   byte_blocks::equal(bytes, '"') | byte_blocks::equal(bytes, '\\');
        // The lowest set bit is the first such byte: bit 2 gives `run + 2`.
        if (care != 0) return run + static_cast<std::size_t>(std::countr_zero(care));
    }
    while (run < text.size() && !json_string_byte_needs_care(static_cast<unsigned char>(text[run]))) ++run;
    return run;
}

}  // namespace tarvek::core

/*
 * Writes bytes as hexadecimal text, collecting digits in a stack buffer that goes to the output
 * when full and once more for the rest.
 */
#include "core/text/hex.h"

#include <string_view>

#include "core/secret_buffer.h"

namespace tarvek::core {

template <class Out>
void append_hex(Out& out, std::span<const std::uint8_t> bytes, HexCase letters) {
    const std::string_view digits = letters == HexCase::lower ? "0123456789abcdef" : "0123456789ABCDEF";
    // A few dozen digits at a time: one append each, not two per byte.
    char chunk[64];
    std::size_t filled = 0;
    for (const std::uint8_t byte : bytes) {
        chunk[filled++] = digits[byte >> 4];
        chunk[filled++] = digits[byte & 0x0F];
        // The size is even and digits come in pairs, so the count meets it exactly and no pair is
        // split.
        if (filled == sizeof chunk) {
            out.append(std::string_view(chunk, filled));
            filled = 0;
        }
    }
    if (filled > 0) out.append(std::string_view(chunk, filled));
}

// The body lives in this source file, so only the output types instantiated here link.
template void append_hex(std::string&, std::span<const std::uint8_t>, HexCase);
template void append_hex(SecretBuffer&, std::span<const std::uint8_t>, HexCase);

}  // namespace tarvek::core

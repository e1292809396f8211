#include "core/text/hex.h"

#include <string_view>

namespace tarvek::core {

void append_hex(std::string& out, std::span<const std::uint8_t> bytes, HexCase letters) {
    const std::string_view digits = letters == HexCase::lower ? "0123456789abcdef" : "0123456789ABCDEF";
    for (const std::uint8_t byte : bytes) {
        out += digits[byte >> 4];
        out += digits[byte & 0x0F];
    }
}

}  // namespace tarvek::core

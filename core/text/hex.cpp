#include "core/text/hex.h"

#include <string_view>

#include "core/secret_buffer.h"

namespace tarvek::core {

template <class Out>
void append_hex(Out& out, std::span<const std::uint8_t> bytes, HexCase letters) {
    const std::string_view digits = letters == HexCase::lower ? "0123456789abcdef" : "0123456789ABCDEF";
    for (const std::uint8_t byte : bytes) {
        out += digits[byte >> 4];
        out += digits[byte & 0x0F];
    }
}

template void append_hex(std::string&, std::span<const std::uint8_t>, HexCase);
template void append_hex(SecretBuffer&, std::span<const std::uint8_t>, HexCase);

}  // namespace tarvek::core

#pragma once
// Hexadecimal digits: bytes written as two digits each, and one digit's value.

#include <cstdint>
#include <span>
#include <string>

namespace tarvek::core {

enum class HexCase { lower, upper };

// Appends two digits per byte, high nibble first. Out is std::string or SecretBuffer.
template <class Out>
void append_hex(Out& out, std::span<const std::uint8_t> bytes, HexCase letters = HexCase::lower);

// The value of one digit, letters of either case; -1 for any other character.
constexpr int hex_digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace tarvek::core

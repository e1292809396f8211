#pragma once
// Base64 with the standard alphabet and "=" padding (RFC 4648 section 4), decoded strictly: the encoding
// of a byte string is the only text that decodes to it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/secret_buffer.h"

namespace tarvek::core {

// Always padded to a multiple of 4 characters.
std::string base64_encode(std::span<const std::uint8_t> bytes);

// Nothing for a length that is not a multiple of 4, padding other than the encoder's, any character
// outside the alphabet (blanks, line breaks, "-", "_" included) or non-zero unused bits in the last
// character. The empty text gives zero bytes.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

// The same into a secret buffer (a vault's ciphertext, which is decrypted there); false (out wiped and
// empty) where base64_decode gives nothing.
bool base64_decode_into(std::string_view text, SecretBuffer& out);

}  // namespace tarvek::core

#pragma once
// AES-256-GCM (NIST SP 800-38D) with a 96-bit random nonce, the 16-byte tag appended to the ciphertext and
// empty associated data: the one cipher of the vault file and of the paired-phone slot.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/core_error.h"
#include "core/crypto/key.h"
#include "core/random.h"

namespace tarvek::core {

inline constexpr std::size_t nonce_size = 12;
inline constexpr std::size_t tag_size = 16;
// GCM's limit on one message: 2^39 - 256 bits (NIST SP 800-38D, section 5.2.1.1).
inline constexpr std::uint64_t gcm_max_plaintext = (std::uint64_t{1} << 36) - 32;

struct EncryptedData {
    std::array<std::uint8_t, nonce_size> nonce{};
    std::vector<std::uint8_t> ciphertext;  // plaintext length + tag_size
};

// Draws a fresh nonce from the OS generator for every call. Fails with EncryptionFailed (one generic text)
// only when the cipher refuses, i.e. a plaintext beyond GCM's length limit.
CoreResult<EncryptedData> encrypt_data(const Key& key, std::span<const std::uint8_t> plaintext);
// The same with the nonce drawn from `random` (tests feed the published vectors' nonce).
CoreResult<EncryptedData> encrypt_data(const Key& key, std::span<const std::uint8_t> plaintext,
                                       RandomSource& random);
// The same in data's own bytes: the plaintext, then tag_size bytes of room for the tag. Returns the
// nonce; data then holds the ciphertext and its tag.
CoreResult<std::array<std::uint8_t, nonce_size>> encrypt_in_place(const Key& key, std::span<std::uint8_t> data,
                                                                  RandomSource& random);

// Fails with DecryptionFailed for a nonce that is not 12 bytes, a ciphertext shorter than the tag, or any
// authentication failure; the plaintext is handed back only after the tag verified.
CoreResult<std::vector<std::uint8_t>> decrypt_data(const Key& key, std::span<const std::uint8_t> nonce,
                                                   std::span<const std::uint8_t> ciphertext);
// The same in the ciphertext's own bytes, which then begin with the plaintext (its length returned, the
// tag left after it). Fails as decrypt_data does, with the bytes wiped.
CoreResult<std::size_t> decrypt_in_place(const Key& key, std::span<const std::uint8_t> nonce, std::span<std::uint8_t> data);

}  // namespace tarvek::core

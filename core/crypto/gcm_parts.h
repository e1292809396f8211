#pragma once
// AES-256-GCM decryption of one message (as decrypt_in_place takes it: 12-byte nonce, the tag after the
// ciphertext, no associated data) cut into parts that the caller's threads may decrypt side by side: a
// part is hashed as GMAC's associated data and decrypted in counter mode from its own first block, and
// the parts' hashes are combined into the message's tag once all are done. A large vault's text decrypts
// on one thread in milliseconds that an unlock waits for.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/core_error.h"
#include "core/crypto/aead.h"
#include "core/crypto/key.h"

namespace tarvek::core {

class GcmParts {
public:
    // Up to `parts` parts of whole 16-byte blocks (fewer for a short message, none for an empty one).
    // Fails as decrypt_in_place does, with the data wiped, for a nonce that is not 12 bytes, data
    // shorter than the tag or a message past GCM's limit. The key and the data must outlive this.
    static CoreResult<GcmParts> cut(const Key& key, std::span<const std::uint8_t> nonce, std::span<std::uint8_t> data,
                                    std::size_t parts);

    std::size_t size() const { return parts_.size(); }

    // Part i hashed and decrypted where it lies. Parts may be decrypted at once on different threads;
    // what they hold is not to be read before check() accepted it.
    void decrypt(std::size_t i) noexcept;

    // Once every part is decrypted: the plaintext's length (the data then begins with the plaintext,
    // the tag left after it), or DecryptionFailed with the data wiped, as decrypt_in_place.
    CoreResult<std::size_t> check();

private:
    struct Part {
        std::size_t begin = 0;
        std::size_t end = 0;
        std::array<std::uint8_t, tag_size> gmac{};  // GMAC of the part's ciphertext under the message's nonce
        bool done = false;
    };

    GcmParts(const Key& key, std::span<const std::uint8_t, nonce_size> nonce, std::span<std::uint8_t> data);

    const Key* key_;
    std::array<std::uint8_t, nonce_size> nonce_{};
    std::span<std::uint8_t> data_;
    std::size_t body_size_ = 0;
    std::vector<Part> parts_;
};

}  // namespace tarvek::core

/*
 * Moves copy the bytes and then wipe the source, and the destructor wipes as well.
 */
#include "core/crypto/key.h"

#include <algorithm>

#include "core/secret_buffer.h"

namespace tarvek::core {

void wipe_key(std::span<std::uint8_t, key_size> key) { wipe_secret(key.data(), key.size()); }

Key Key::from_bytes(std::span<const std::uint8_t, key_size> bytes) {
    Key key;
    std::copy(bytes.begin(), bytes.end(), key.bytes_.begin());
    return key;
}

Key::Key(Key&& other) noexcept : bytes_(other.bytes_) { other.wipe(); }

Key& Key::operator=(Key&& other) noexcept {
    // Without this check a self-move would wipe the key it has just assigned.
    if (this != &other) {
        bytes_ = other.bytes_;
        other.wipe();
    }
    return *this;
}

Key::~Key() { wipe(); }

}  // namespace tarvek::core

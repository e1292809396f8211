#include "core/crypto/key.h"

#include <algorithm>

namespace tarvek::core {

void wipe_key(std::span<std::uint8_t, key_size> key) {
    volatile std::uint8_t* bytes = key.data();
    for (std::size_t i = 0; i < key_size; ++i) bytes[i] = 0;
    // Keeps the stores ordered before whatever frees or reuses the buffer.
    asm volatile("" : : "r"(key.data()) : "memory");
}

Key Key::from_bytes(std::span<const std::uint8_t, key_size> bytes) {
    Key key;
    std::copy(bytes.begin(), bytes.end(), key.bytes_.begin());
    return key;
}

Key::Key(Key&& other) noexcept : bytes_(other.bytes_) { other.wipe(); }

Key& Key::operator=(Key&& other) noexcept {
    if (this != &other) {
        bytes_ = other.bytes_;
        other.wipe();
    }
    return *this;
}

Key::~Key() { wipe(); }

}  // namespace tarvek::core

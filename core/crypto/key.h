#pragma once
// The 32-byte vault key (also the AES-256 key of the cipher and a paired phone's secret), held in a
// move-only type that wipes its bytes when it is dropped, so no unwiped copy outlives its owner.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tarvek::core {

inline constexpr std::size_t key_size = 32;

// Zeros the 32 bytes (wipe_secret), a store the compiler may not drop even when the buffer is
// released right after.
void wipe_key(std::span<std::uint8_t, key_size> key);

class Key {
public:
    Key() = default;  // all zero
    static Key from_bytes(std::span<const std::uint8_t, key_size> bytes);

    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    Key(Key&& other) noexcept;
    Key& operator=(Key&& other) noexcept;
    ~Key();

    std::span<std::uint8_t, key_size> bytes() { return bytes_; }
    std::span<const std::uint8_t, key_size> bytes() const { return bytes_; }

    // Zeros the key in place (locking the vault keeps the object but drops its secret).
    void wipe() { wipe_key(bytes_); }

private:
    std::array<std::uint8_t, key_size> bytes_{};
};

}  // namespace tarvek::core

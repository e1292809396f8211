/*
 * Checks that key bytes are gone after a direct wipe, a move out of a Key and its destruction, and
 * that a move delivers them intact. The cases start from one non-zero pattern, so zeros found
 * later must come from a wipe.
 */
#include "core/crypto/key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>

namespace tarvek::core {
namespace {

bool all_zero(std::span<const std::uint8_t> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

std::array<std::uint8_t, key_size> counting_bytes() {
    // The bytes run from 1 to 32 with no zero among them, so a single byte missed by a wipe makes
    // all_zero fail.
    std::array<std::uint8_t, key_size> bytes{};
    for (std::size_t i = 0; i < key_size; ++i) bytes[i] = static_cast<std::uint8_t>(i + 1);
    return bytes;
}

TEST(WipeKey, LeavesOnlyZeros) {
    auto bytes = counting_bytes();
    wipe_key(bytes);
    EXPECT_TRUE(all_zero(bytes));
}

TEST(Key, MovingHandsOverTheBytesAndWipesTheSource) {
    const auto bytes = counting_bytes();
    Key first = Key::from_bytes(bytes);
    Key second = std::move(first);
    EXPECT_TRUE(std::ranges::equal(second.bytes(), bytes));
    EXPECT_TRUE(all_zero(first.bytes()));  // NOLINT(bugprone-use-after-move): the wipe is the point

    Key third;
    third = std::move(second);
    EXPECT_TRUE(std::ranges::equal(third.bytes(), bytes));
    EXPECT_TRUE(all_zero(second.bytes()));  // NOLINT(bugprone-use-after-move)
}

TEST(Key, DestructorWipesTheStorage) {
    // Construct in caller-owned storage so the bytes can be inspected after the destructor ran.
    alignas(Key) unsigned char storage[sizeof(Key)];
    Key* key = new (storage) Key(Key::from_bytes(counting_bytes()));
    key->~Key();
    // The view spans sizeof(Key), the whole object, and reads the raw storage because the Key
    // itself no longer exists.
    EXPECT_TRUE(all_zero(std::span<const std::uint8_t>(storage, sizeof(Key))));
}

TEST(Key, WipeKeepsTheObjectUsable) {
    Key key = Key::from_bytes(counting_bytes());
    key.wipe();
    EXPECT_TRUE(all_zero(key.bytes()));
}

}  // namespace
}  // namespace tarvek::core

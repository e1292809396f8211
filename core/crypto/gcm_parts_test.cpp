/*
 * Seals random messages with the ordinary one-pass encryption and opens them again in parts, so
 * the two implementations check each other; a fixed vector guards against both being wrong alike.
 * The helper follows the order the class needs: cut, decrypt every part, wait for all of them,
 * then check. The refusal tests look at the buffer as well as the result, because a refused
 * message must leave only zeros behind.
 */
#include "core/crypto/gcm_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "core/random.h"

namespace tarvek::core {
namespace {

Key some_key() {
    std::array<std::uint8_t, key_size> bytes{};
    random_bytes(bytes);
    return Key::from_bytes(bytes);
}

std::vector<std::uint8_t> some_bytes(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    random_bytes(bytes);
    return bytes;
}

struct Sealed {
    std::array<std::uint8_t, nonce_size> nonce{};
    std::vector<std::uint8_t> data;  // ciphertext and tag
};

// The buffer is grown by tag_size first because encryption works in place and needs room for the
// tag after the ciphertext. A failed encryption marks the test as failed but does not stop it.
Sealed seal(const Key& key, const std::vector<std::uint8_t>& plaintext) {
    Sealed sealed;
    sealed.data = plaintext;
    sealed.data.resize(plaintext.size() + tag_size);
    auto nonce = encrypt_in_place(key, sealed.data, system_random());
    EXPECT_TRUE(nonce.has_value());
    if (nonce) sealed.nonce = *nonce;
    return sealed;
}

// Every part on a thread of its own, as the unlock runs them.
CoreResult<std::size_t> decrypt_in_parts(const Key& key, std::span<const std::uint8_t> nonce, std::span<std::uint8_t> data,
                                         std::size_t parts) {
    auto cut = GcmParts::cut(key, nonce, data, parts);
    if (!cut) return make_unexpected(std::move(cut).error());
    {
        // The inner scope matters: a jthread joins when destroyed, so closing the block waits for
        // every part before check() reads their results. The index is captured by value since the
        // loop goes on changing it. No lock is needed, as each call writes only its own part and
        // its own stretch of the data.
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < cut->size(); ++i) threads.emplace_back([&cut, i] { cut->decrypt(i); });
    }
    return cut->check();
}

bool all_zero(std::span<const std::uint8_t> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

// Lengths around the block size and parts that do not divide them, up to more parts than blocks.
TEST(GcmParts, OpenWhatOneGcmSealedWithAnyNumberOfParts) {
    const Key key = some_key();
    // 100 bytes are 7 blocks; in 3 parts that is (7 + 2) / 3 = 3 blocks each, so the parts start
    // at 0, 48 and 96 and the last holds 4 bytes. 64 * 1024 + 3 bytes in one part need a second,
    // 3-byte pass of the decryption loop. An empty message has no parts, and only its tag is
    // checked.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{15}, std::size_t{16}, std::size_t{17},
                                   std::size_t{100}, std::size_t{64 * 1024 + 3}, std::size_t{1'000'000}}) {
        const auto plaintext = some_bytes(size);
        const Sealed sealed = seal(key, plaintext);
        // 0 is treated as 1. Asking for 40 parts of a 17-byte message gives 2, one per block.
        for (const std::size_t parts : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{8}, std::size_t{40}}) {
            // A fresh copy for each round, because opening overwrites the ciphertext.
            auto data = sealed.data;
            const auto opened = decrypt_in_parts(key, sealed.nonce, data, parts);
            ASSERT_TRUE(opened.has_value()) << size << " bytes in " << parts << " parts";
            EXPECT_EQ(*opened, size);
            EXPECT_TRUE(std::equal(plaintext.begin(), plaintext.end(), data.begin())) << size << " bytes in " << parts << " parts";
        }
    }
}

// McGrew and Viega's test case 14 (256-bit zero key, zero IV, one zero block).
TEST(GcmParts, OpenThePublishedVector) {
    const Key key;
    const std::array<std::uint8_t, nonce_size> nonce{};
    std::vector<std::uint8_t> data = {0xce, 0xa7, 0x40, 0x3d, 0x4d, 0x60, 0x6b, 0x6e, 0x07, 0x4e, 0xc5, 0xd3, 0xba, 0xf3, 0x9d, 0x18,
                                      0xd0, 0xd1, 0xc8, 0xa7, 0x99, 0x99, 0x6b, 0xf0, 0x26, 0x5b, 0x98, 0xb5, 0xd4, 0x8a, 0xb9, 0x19};
    // A single block cannot be divided: (1 + 3) / 4 = 1 block per part, so the four parts asked
    // for become one.
    const auto opened = decrypt_in_parts(key, nonce, data, 4);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(*opened, 16u);
    EXPECT_TRUE(all_zero(std::span(data).first(16)));
}

// One flipped bit anywhere (the first part, the last one, the tag), another key or another nonce: refused,
// and nothing decrypted is left in the data.
TEST(GcmParts, RefuseAnyChangeAndWipeTheData) {
    const Key key = some_key();
    const Sealed sealed = seal(key, some_bytes(300'001));
    const std::size_t size = sealed.data.size();
    // With 8 parts of 37504 bytes, offset 150,000 falls in the fourth. The third offset is the
    // last ciphertext byte, alone in its block, and the fourth is the last byte of the tag.
    for (const std::size_t flipped : {std::size_t{0}, std::size_t{150'000}, size - tag_size - 1, size - 1}) {
        auto data = sealed.data;
        data[flipped] ^= 0x10;
        const auto opened = decrypt_in_parts(key, sealed.nonce, data, 8);
        ASSERT_FALSE(opened.has_value()) << "bit flipped at " << flipped;
        EXPECT_EQ(opened.error().kind, CoreErrorKind::decryption_failed);
        EXPECT_TRUE(all_zero(data)) << "bit flipped at " << flipped;
    }
    {
        auto data = sealed.data;
        EXPECT_FALSE(decrypt_in_parts(some_key(), sealed.nonce, data, 8).has_value());
        EXPECT_TRUE(all_zero(data));
    }
    {
        auto data = sealed.data;
        auto nonce = sealed.nonce;
        nonce[11] ^= 1;
        EXPECT_FALSE(decrypt_in_parts(key, nonce, data, 8).has_value());
        EXPECT_TRUE(all_zero(data));
    }
}

TEST(GcmParts, RefuseWhatDecryptInPlaceRefuses) {
    const Key key = some_key();
    const Sealed sealed = seal(key, some_bytes(64));
    {
        auto data = sealed.data;
        const std::vector<std::uint8_t> eleven(11);
        EXPECT_FALSE(GcmParts::cut(key, eleven, data, 2).has_value());
        EXPECT_TRUE(all_zero(data));
    }
    {
        // Filled with a nonzero value so that the wipe can be seen.
        std::vector<std::uint8_t> short_data(tag_size - 1, 7);
        EXPECT_FALSE(GcmParts::cut(key, sealed.nonce, short_data, 2).has_value());
        EXPECT_TRUE(all_zero(short_data));
    }
    // A part never decrypted (its thread never ran) is not taken as checked.
    {
        auto data = sealed.data;
        auto cut = GcmParts::cut(key, sealed.nonce, data, 2);
        ASSERT_TRUE(cut.has_value());
        // 64 bytes are 4 blocks, hence two parts of 32 bytes. Only the first is decrypted below,
        // so the second keeps done == false and check() refuses before it computes a tag.
        ASSERT_EQ(cut->size(), 2u);
        cut->decrypt(0);
        EXPECT_FALSE(cut->check().has_value());
        EXPECT_TRUE(all_zero(data));
    }
}

}  // namespace
}  // namespace tarvek::core

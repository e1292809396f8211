/*
 * Seals a text once per size and crew, then opens a fresh copy whole and another with one bit
 * flipped. Opening works in place, so each try needs its own copy of the sealed bytes.
 */
#include "apps/desktop/backend/commands/decrypt_on_crew.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/crypto/aead.h"
#include "core/random.h"

namespace tarvek::backend {
namespace {

// Short and long texts, with and without threads, whole and with one bit changed: the crew opens what
// one thread opens and refuses what it refuses, leaving nothing decrypted behind.
TEST(DecryptOnCrew, OpensAndRefusesAsOneThreadDoes) {
    std::array<std::uint8_t, core::key_size> key_bytes{};
    core::random_bytes(key_bytes);
    const core::Key key = core::Key::from_bytes(key_bytes);
    // Without threads both sizes take the one-thread path; with four, the long text is shared and
    // the short one is not.
    for (const std::size_t threads : {std::size_t{0}, std::size_t{4}}) {
        TaskCrew crew(threads);
        for (const std::size_t size : {std::size_t{1000}, std::size_t{700'001}}) {
            std::string text(size, ' ');
            // Evaluated as (i * 7) % 26, so the letters stay within a to z: i = 4 gives 28 % 26 =
            // 2, a 'c'.
            for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i * 7 % 26);
            core::SecretBuffer sealed(text);
            // Makes room behind the text for the tag that encryption writes.
            sealed.resize(size + core::tag_size);
            const auto nonce = core::encrypt_in_place(key, sealed.bytes(), core::system_random());
            ASSERT_TRUE(nonce.has_value());
            for (const bool spoilt : {false, true}) {
                core::SecretBuffer data(sealed.view());
                // The middle byte lies in the text, not in the tag.
                if (spoilt) data.data()[size / 2] ^= 1;
                const auto opened = decrypt_vault_text_on(crew, *nonce, data, key);
                const std::string_view bytes = data.view();
                if (spoilt) {
                    EXPECT_FALSE(opened.has_value()) << threads << " threads, " << size << " bytes";
                    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == 0; }));
                } else {
                    ASSERT_TRUE(opened.has_value()) << threads << " threads, " << size << " bytes";
                    EXPECT_EQ(*opened, text);
                }
            }
        }
    }
}

}  // namespace
}  // namespace tarvek::backend

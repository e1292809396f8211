/*
 * Checks the cipher first against published vectors, then by its properties: new nonces, equal
 * results in place and by copy, the length limit, and refusal of whatever was altered. A repeating
 * fake generator fixes the nonce where exact bytes are compared; the other tests use the system
 * generator. The refusal tests share a fixture that encrypts a short text before each test, and
 * they alter copies of it, so the sealed original stays usable.
 */
#include "core/crypto/aead.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <string>

#include "core/testing/case_name.h"
#include "core/testing/fake_random.h"

namespace tarvek::core {
namespace {

// Reads two digits a byte, so "53" becomes 83; a last odd digit is dropped. Writing i + 1 < size,
// not i < size - 1, keeps the empty string from wrapping around.
std::vector<std::uint8_t> from_hex(std::string_view hex) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

Key key_of(std::uint8_t fill) {
    std::array<std::uint8_t, key_size> bytes{};
    bytes.fill(fill);
    return Key::from_bytes(bytes);
}

// Key and nonce are not columns, since both vectors use zeros for them. The expected hex is the
// ciphertext followed by its 16-byte tag, so the empty plaintext's row is all tag.
struct GcmVector {
    const char* name;
    const char* plaintext_hex;
    const char* ciphertext_and_tag_hex;
};

// McGrew and Viega, "The Galois/Counter Mode of Operation", test cases 13 and 14: 256-bit zero key,
// 96-bit zero IV, no associated data.
const GcmVector gcm_vectors[] = {
    {"Case13EmptyPlaintext", "", "530f8afbc74536b9a963b4f1c4cb738b"},
    {"Case14OneZeroBlock", "00000000000000000000000000000000",
     "cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919"},
};

class GcmPublishedVectors : public ::testing::TestWithParam<GcmVector> {};

TEST_P(GcmPublishedVectors, EncryptAndDecryptMatch) {
    // Zero bytes: the nonce of the published vectors.
    auto zeros = testing::FakeRandom::repeating(0);
    const Key key = key_of(0);
    const auto plaintext = from_hex(GetParam().plaintext_hex);
    const auto sealed = encrypt_data(key, plaintext, zeros);
    ASSERT_TRUE(sealed.has_value());
    EXPECT_EQ(sealed->ciphertext, from_hex(GetParam().ciphertext_and_tag_hex));

    // Opens with the nonce that was returned, so a result carrying the wrong one would fail here.
    const auto opened = decrypt_data(key, sealed->nonce, sealed->ciphertext);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(*opened, plaintext);
}

INSTANTIATE_TEST_SUITE_P(All, GcmPublishedVectors, ::testing::ValuesIn(gcm_vectors),
                         core::testing::case_name);

TEST(EncryptData, FreshNonceEveryCallAndEachOpensWithItsOwn) {
    const Key key = key_of(7);
    const auto plaintext = bytes_of("the same secret");
    const auto first = encrypt_data(key, plaintext);
    const auto second = encrypt_data(key, plaintext);
    ASSERT_TRUE(first.has_value() && second.has_value());
    // Two random 96-bit nonces could be equal by chance, but the odds are about 1 in 2^96.
    EXPECT_NE(first->nonce, second->nonce);
    // Key and plaintext are the same, so the difference comes from the nonce alone.
    EXPECT_NE(first->ciphertext, second->ciphertext);
    EXPECT_EQ(first->ciphertext.size(), plaintext.size() + tag_size);
    EXPECT_EQ(*decrypt_data(key, first->nonce, first->ciphertext), plaintext);
    EXPECT_EQ(*decrypt_data(key, second->nonce, second->ciphertext), plaintext);
}

TEST(EncryptInPlace, GivesTheBytesEncryptDataGivesUnderTheSameNonce) {
    const Key key = key_of(3);
    const auto plaintext = bytes_of("segredo do cofre, em seu próprio buffer");
    auto zeros = testing::FakeRandom::repeating(0);
    const auto sealed = encrypt_data(key, plaintext, zeros);
    ASSERT_TRUE(sealed.has_value());

    auto data = plaintext;
    // Adds the 16 bytes that the tag will overwrite; without them the end of the text would be
    // taken for that room.
    data.resize(plaintext.size() + tag_size);
    // A second generator, so this call starts from the same state as the first and draws the same
    // nonce.
    auto more_zeros = testing::FakeRandom::repeating(0);
    const auto nonce = encrypt_in_place(key, data, more_zeros);
    ASSERT_TRUE(nonce.has_value());
    EXPECT_EQ(*nonce, sealed->nonce);
    EXPECT_EQ(data, sealed->ciphertext);

    // One byte short of a tag, the largest size at which subtracting tag_size would wrap.
    std::vector<std::uint8_t> no_room_for_the_tag(tag_size - 1);
    EXPECT_FALSE(encrypt_in_place(key, no_room_for_the_tag, more_zeros).has_value());
}

TEST(EncryptData, PlaintextPastTheGcmLimitIsRefusedWithoutAReason) {
    // 2^36 - 31 bytes: one past the limit; mapped, never read.
    const std::size_t size = (std::size_t{1} << 36) - 31;
    // Reserves address space without committing memory. This works because encrypt_data compares
    // the size before it touches the span.
    void* huge = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (huge == MAP_FAILED) GTEST_SKIP() << "cannot map 64 GiB of address space";
    // The mapping is released before the assertions, because a failed ASSERT returns from the test
    // at once.
    const auto result = encrypt_data(key_of(1), std::span(static_cast<const std::uint8_t*>(huge), size));
    ::munmap(huge, size);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(core_error_text(result.error()), "Criptografia falhou: cipher refused the input");
}

// Every way of failing to open gives the one DecryptionFailed value.
class DecryptDataRefuses : public ::testing::Test {
protected:
    void SetUp() override {
        auto result = encrypt_data(key_, plaintext_);
        // A fatal failure here makes the framework skip the test body, so no test runs on an empty
        // sealed_.
        ASSERT_TRUE(result.has_value());
        sealed_ = std::move(*result);
    }
    // ASSERT leaves only this helper, which keeps error() from being called on a success; a
    // calling loop goes on to its next case.
    static void expect_refused(const CoreResult<std::vector<std::uint8_t>>& result) {
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind, CoreErrorKind::decryption_failed);
    }
    const Key key_ = key_of(9);
    const std::vector<std::uint8_t> plaintext_ = bytes_of("hello");
    EncryptedData sealed_;
};

// "hello" seals to 21 bytes, so 168 bits are tried one at a time. Bit 45, for example, is bit 5 of
// byte 5, the first byte of the tag.
TEST_F(DecryptDataRefuses, AnySingleFlippedBitOfCiphertextOrTag) {
    for (std::size_t bit = 0; bit < sealed_.ciphertext.size() * 8; ++bit) {
        auto altered = sealed_.ciphertext;
        altered[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        SCOPED_TRACE(bit);
        expect_refused(decrypt_data(key_, sealed_.nonce, altered));
    }
}

TEST_F(DecryptDataRefuses, AnotherKeyOrAnotherNonce) {
    expect_refused(decrypt_data(key_of(10), sealed_.nonce, sealed_.ciphertext));
    auto nonce = sealed_.nonce;
    // One changed bit is enough: the nonce feeds both the key stream and the tag.
    nonce[0] ^= 1;
    expect_refused(decrypt_data(key_, nonce, sealed_.ciphertext));
}

// Covers 0 to 15 bytes, all stopped by the size check. Sixteen would pass it and fail on
// authentication instead.
TEST_F(DecryptDataRefuses, CiphertextShorterThanTheTag) {
    for (std::size_t length = 0; length < tag_size; ++length) {
        SCOPED_TRACE(length);
        expect_refused(decrypt_data(key_, sealed_.nonce, std::span(sealed_.ciphertext).first(length)));
    }
}

TEST_F(DecryptDataRefuses, InPlaceLeavesThePlaintextOrAWipedBuffer) {
    auto data = sealed_.ciphertext;
    const auto length = decrypt_in_place(key_, sealed_.nonce, data);
    ASSERT_TRUE(length.has_value());
    ASSERT_EQ(*length, plaintext_.size());
    // The tag still follows the plaintext, so it is cut off before the comparison.
    data.resize(*length);
    EXPECT_EQ(data, plaintext_);

    // A wrong key decrypts the bytes before the tag fails; none of them may stay.
    auto refused = sealed_.ciphertext;
    const auto opened = decrypt_in_place(key_of(10), sealed_.nonce, refused);
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error().kind, CoreErrorKind::decryption_failed);
    // Looks at the whole buffer, tag included, since the wipe covers more than the decrypted part.
    EXPECT_TRUE(std::ranges::all_of(refused, [](std::uint8_t byte) { return byte == 0; }));
}

struct NonceLength {
    const char* name;
    std::size_t length;
};

// Adds the parameter interface to the existing fixture; deriving from TestWithParam as well would
// bring in a second Test base.
class DecryptDataNonceLengths : public DecryptDataRefuses, public ::testing::WithParamInterface<NonceLength> {};

TEST_P(DecryptDataNonceLengths, AnythingButTwelveBytesIsRefused) {
    std::vector<std::uint8_t> nonce(sealed_.nonce.begin(), sealed_.nonce.end());
    // Shortens the real nonce or extends it with zeros, so its remaining bytes are right and the
    // length is what is wrong.
    nonce.resize(GetParam().length, 0);
    expect_refused(decrypt_data(key_, nonce, sealed_.ciphertext));
}

// GCM itself allows other nonce lengths, so these refusals depend on the explicit check in
// decrypt_in_place.
const NonceLength bad_nonce_lengths[] = {{"Empty", 0}, {"Eleven", 11}, {"Thirteen", 13}, {"Sixteen", 16}};
INSTANTIATE_TEST_SUITE_P(All, DecryptDataNonceLengths, ::testing::ValuesIn(bad_nonce_lengths),
                         core::testing::case_name);

}  // namespace
}  // namespace tarvek::core

#include "core/crypto/key_derivation.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <array>
#include <cstdio>
#include <limits>
#include <string>

#include "core/testing/case_name.h"

namespace tarvek::core {
namespace {

// Each real derivation costs 64 MiB and about a third of a second, so the suite keeps them few.

std::string hex(std::span<const std::uint8_t> bytes) {
    std::string out;
    char pair[3];
    for (const auto b : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        out += pair;
    }
    return out;
}

std::array<std::uint8_t, 16> salt_00_to_0f() {
    std::array<std::uint8_t, 16> salt{};
    for (std::size_t i = 0; i < salt.size(); ++i) salt[i] = static_cast<std::uint8_t>(i);
    return salt;
}

struct KnownAnswer {
    const char* name;
    const char* password;
    const char* key_hex;
};

class DeriveKeyKnownAnswers : public ::testing::TestWithParam<KnownAnswer> {};

// Argon2id v0x13, 65536 KiB, 3 passes, 2 lanes, 32-byte output, salt 00..0f. The keys were computed
// with both lanes on one thread: vaults sealed before the lanes ran in parallel must still open.
TEST_P(DeriveKeyKnownAnswers, MatchesTheReferenceKey) {
    const auto result = derive_key(GetParam().password, salt_00_to_0f());
    ASSERT_TRUE(result.has_value()) << core_error_text(result.error());
    EXPECT_EQ(hex(result->bytes()), GetParam().key_hex);
}

const KnownAnswer known_answers[] = {
    {"Passphrase", "correct horse battery staple", "c2b1508b0add7887a11a9a96f1a47225cb40bfa06e7570ff73a41418b2a15d61"},
    {"EmptyPassword", "", "4df4de40541286b52fff1ea9f159f9cd3b895981d95f1f20af40fb459a4f412c"},
    {"Utf8Password", "Senha çá 🔑 forte", "0210c737e50ba06477c0cac98705e443dbeae6cc692751613023f8dde5ad517a"},
};
INSTANTIATE_TEST_SUITE_P(All, DeriveKeyKnownAnswers, ::testing::ValuesIn(known_answers),
                         core::testing::case_name);

TEST(DeriveKey, EightByteSaltIsTheShortestAccepted) {
    const std::array<std::uint8_t, 8> eight{1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_TRUE(derive_key("x", eight).has_value());

    const auto seven = std::span(eight).first(7);
    const auto refused = derive_key("x", seven);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(core_error_text(refused.error()), "Erro de derivação de chave: salt is too short");
}

// A real buffer one byte past the 32-bit limit, mapped but never touched: the length check must come
// before the context's 32-bit length fields could truncate it.
class OversizedBuffer {
public:
    static constexpr std::size_t size = std::size_t{std::numeric_limits<std::uint32_t>::max()} + 1;
    OversizedBuffer()
        : data_(::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)) {}
    ~OversizedBuffer() {
        if (data_ != MAP_FAILED) ::munmap(data_, size);
    }
    bool mapped() const { return data_ != MAP_FAILED; }
    const char* data() const { return static_cast<const char*>(data_); }

private:
    void* data_;
};

TEST(DeriveKey, RefusesLengthsPastThirtyTwoBits) {
    OversizedBuffer huge;
    if (!huge.mapped()) GTEST_SKIP() << "cannot map 4 GiB of address space";
    const auto salt = salt_00_to_0f();

    const auto long_password = derive_key(std::string_view(huge.data(), OversizedBuffer::size), salt);
    ASSERT_FALSE(long_password.has_value());
    EXPECT_EQ(core_error_text(long_password.error()), "Erro de derivação de chave: password is too long");

    const auto long_salt = derive_key(
        "x", std::span(reinterpret_cast<const std::uint8_t*>(huge.data()), OversizedBuffer::size));
    ASSERT_FALSE(long_salt.has_value());
    EXPECT_EQ(core_error_text(long_salt.error()), "Erro de derivação de chave: salt is too long");
}

}  // namespace
}  // namespace tarvek::core

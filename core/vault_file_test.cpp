/*
 * Checks that a vault sealed into a Base64 envelope opens again with the master password or with
 * the key, and that each kind of damage gives the expected error. The first test runs the whole
 * path: seal, open, derive the key from the envelope's salt, reseal with it, then tamper. The
 * later tests build envelopes from a fixed key, so they need no successful derivation. Their salt
 * has no tie to that key, so only opening with the key can succeed on them.
 */
#include "core/vault_file.h"

#include <gtest/gtest.h>

#include <string>

#include "core/base64.h"
#include "core/models/vault_json.h"
#include "core/crypto/aead.h"
#include "core/crypto/key_derivation.h"
#include "core/testing/sample_vault.h"
#include "core/testing/case_name.h"

namespace tarvek::core {
namespace {

using testing::sample_vault;

constexpr const char* decryption_failed_text = "Descriptografia falhou: senha mestra incorreta ou arquivo corrompido";

// The bytes count up from 0xa0 (0xa0, 0xa1, 0xa2 and so on), giving the same key on every run
// without the cost of deriving one.
Key test_key() {
    std::array<std::uint8_t, key_size> bytes{};
    for (std::size_t i = 0; i < key_size; ++i) bytes[i] = static_cast<std::uint8_t>(0xa0 + i);
    return Key::from_bytes(bytes);
}

// An envelope the way the backend's save builds one: the kept key and salt, a fresh nonce.
EncryptedVaultEnvelope envelope_under(const Key& key, std::string_view plaintext) {
    const auto sealed = encrypt_data(key, std::span(reinterpret_cast<const std::uint8_t*>(plaintext.data()), plaintext.size()));
    // ASSERT_TRUE can't be used here: it returns without a value, and this function has to return
    // an envelope.
    EXPECT_TRUE(sealed.has_value());
    const std::array<std::uint8_t, vault_salt_size> salt{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    return {.version = envelope_format_version,
            .salt = base64_encode(salt),
            .nonce = base64_encode(sealed->nonce),
            .ciphertext = base64_encode(sealed->ciphertext)};
}

EncryptedVaultEnvelope envelope_of(const Key& key, const Vault& vault) { return envelope_under(key, vault_to_json(vault)); }

// ---- sealing and opening with the master password (each case costs real derivations) ----

TEST(SealVault, SealsThatOpenWithThePasswordAndFailAlikeOtherwise) {
    const Vault vault = sample_vault("Pessoal");
    const auto first = seal_vault(vault, "senha mestra");
    const auto second = seal_vault(vault, "senha mestra");
    ASSERT_TRUE(first.has_value() && second.has_value());
    // The same vault and password must still give different envelopes, since salt and nonce are
    // drawn anew for each sealing.
    EXPECT_NE(first->salt, second->salt);
    EXPECT_NE(first->nonce, second->nonce);
    EXPECT_NE(first->ciphertext, second->ciphertext);
    EXPECT_EQ(first->version, 1u);
    // Base64 turns each 3 bytes into 4 characters. The 16-byte salt is five groups and one byte
    // over, so 24 characters ending in "=="; a 12-byte nonce is exactly four groups, so 16
    // characters without padding.
    EXPECT_EQ(first->salt.size(), 24u);
    EXPECT_TRUE(first->salt.ends_with("=="));
    EXPECT_EQ(first->nonce.size(), 16u);
    EXPECT_EQ(first->nonce.find('='), std::string::npos);

    const auto opened = open_vault_with_password(*first, "senha mestra");
    ASSERT_TRUE(opened.has_value()) << core_error_text(opened.error());
    EXPECT_EQ(*opened, vault);

    // Only the case of the last letter differs, so the password must be matched exactly.
    const auto wrong_password = open_vault_with_password(*second, "senha mestrA");
    ASSERT_FALSE(wrong_password.has_value());
    EXPECT_EQ(core_error_text(wrong_password.error()), decryption_failed_text);

    // The key the backend keeps is derived again from the password and the envelope's salt.
    const auto key = derive_key("senha mestra", *base64_decode(second->salt));
    ASSERT_TRUE(key.has_value());
    // This opens only if the salt stored in the envelope is the one the sealing derived its key
    // from.
    EXPECT_EQ(*open_vault_with_key(*second, *key), vault);

    // Sealed again with that kept key and salt, the vault still opens with the password.
    const auto resealed = seal_vault_with_key(vault, *key, *base64_decode(second->salt));
    ASSERT_TRUE(resealed.has_value());
    EXPECT_EQ(resealed->version, 1u);
    EXPECT_EQ(resealed->salt, second->salt);
    // The key is the same as before, so the nonce must change: an AEAD nonce used twice under one
    // key breaks its protection.
    EXPECT_NE(resealed->nonce, second->nonce);
    const auto reopened = open_vault_with_password(*resealed, "senha mestra");
    ASSERT_TRUE(reopened.has_value());
    EXPECT_EQ(*reopened, vault);

    EncryptedVaultEnvelope altered = *second;
    // Swapping one letter for another keeps the Base64 valid, so the failure comes from
    // authenticating the ciphertext and not from decoding it.
    altered.ciphertext[5] = altered.ciphertext[5] == 'A' ? 'B' : 'A';
    const auto tampered = open_vault_with_key(altered, *key);
    ASSERT_FALSE(tampered.has_value());
    EXPECT_EQ(core_error_text(tampered.error()), core_error_text(wrong_password.error()));
}

TEST(OpenVaultWithPassword, EmptySaltIsRefusedBeforeDerivingButTheKeyStillOpens) {
    const Key key = test_key();
    EncryptedVaultEnvelope envelope = envelope_of(key, sample_vault("Cofre"));
    // An empty string is valid Base64 for zero bytes, so decoding passes and the key derivation is
    // what refuses it.
    envelope.salt = "";
    const auto by_password = open_vault_with_password(envelope, "qualquer");
    ASSERT_FALSE(by_password.has_value());
    EXPECT_EQ(core_error_text(by_password.error()), "Erro de derivação de chave: salt is too short");
    EXPECT_TRUE(open_vault_with_key(envelope, key).has_value());
}

// ---- malformed Base64 fields (no derivation: decoding comes first) ----

enum class Field { salt, nonce, ciphertext };

struct MalformedField {
    const char* name;
    Field field;
    const char* damage;  // replaces the field's first 4 characters
};

class OpenWithMalformedField : public ::testing::TestWithParam<MalformedField> {};

TEST_P(OpenWithMalformedField, NonceOrCiphertextFailBothOpeningsSaltOnlyThePassword) {
    const Key key = test_key();
    EncryptedVaultEnvelope envelope = envelope_of(key, sample_vault("Cofre"));
    std::string& field = GetParam().field == Field::salt    ? envelope.salt
                         : GetParam().field == Field::nonce ? envelope.nonce
                                                            : envelope.ciphertext;
    // `field` refers into the envelope, so this damages it in place. Four characters replaced by
    // four keep the length, while "AAAAA" makes the 16-character nonce 17 long.
    field.replace(0, 4, GetParam().damage);

    const auto by_password = open_vault_with_password(envelope, "irrelevante");
    ASSERT_FALSE(by_password.has_value());
    // A malformed salt is reported as a decryption failure too, unlike an empty one, which gives a
    // key derivation error.
    EXPECT_EQ(by_password.error().kind, CoreErrorKind::decryption_failed);

    const auto by_key = open_vault_with_key(envelope, key);
    if (GetParam().field == Field::salt) {
        EXPECT_TRUE(by_key.has_value()) << "the salt is not looked at when opening with the key";
    } else {
        ASSERT_FALSE(by_key.has_value());
        EXPECT_EQ(core_error_text(by_key.error()), decryption_failed_text);
    }
}

const MalformedField malformed_fields[] = {
    {"NonceLineBreak", Field::nonce, "AAA\n"},   {"NonceMinus", Field::nonce, "AA-A"},
    {"NonceUnderscore", Field::nonce, "AA_A"},   {"NonceLengthNotMultipleOfFour", Field::nonce, "AAAAA"},
    {"CiphertextLineBreak", Field::ciphertext, "\nAAA"}, {"CiphertextMinus", Field::ciphertext, "-AAA"},
    {"CiphertextUnderscore", Field::ciphertext, "_AAA"}, {"CiphertextLengthNotMultipleOfFour", Field::ciphertext, "AAA"},
    {"SaltLineBreak", Field::salt, "AA\nA"},     {"SaltMinus", Field::salt, "A-AA"},
    {"SaltUnderscore", Field::salt, "A_AA"},     {"SaltLengthNotMultipleOfFour", Field::salt, "AAAAAA"},
};
INSTANTIATE_TEST_SUITE_P(All, OpenWithMalformedField, ::testing::ValuesIn(malformed_fields),
                         core::testing::case_name);

TEST(OpenVaultWithKey, NonceOfElevenBytesFails) {
    const Key key = test_key();
    EncryptedVaultEnvelope envelope = envelope_of(key, sample_vault("Cofre"));
    auto nonce = *base64_decode(envelope.nonce);
    // Eleven bytes still encode to valid Base64, now with one "=", so only the check of the
    // nonce's length can refuse them.
    nonce.pop_back();
    envelope.nonce = base64_encode(nonce);
    const auto result = open_vault_with_key(envelope, key);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, CoreErrorKind::decryption_failed);
}

TEST(OpenVaultWithKey, PlaintextThatIsNotAVaultIsASerializationError) {
    const Key key = test_key();
    // The plaintext is valid JSON but a bare string. It decrypts and authenticates, so the error
    // has to come from parsing.
    const auto result = open_vault_with_key(envelope_under(key, "\"x\""), key);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, CoreErrorKind::serialization);
    EXPECT_TRUE(core_error_text(result.error()).starts_with(
        "Erro de serialização/deserialização: invalid type: string \"x\", expected struct Vault at line 1"))
        << core_error_text(result.error());
}

}  // namespace
}  // namespace tarvek::core

/*
 * Checks that open_vault_file gives the same vaults and errors whether it starts from the password
 * or from the key derived from it. SealedFile supplies a scratch folder, a salt with its key, and
 * envelopes sealed with that key. The tests write such an envelope, whole or altered, and open it
 * from both sources. Successes are compared with the vault that was sealed, and the failures in
 * the table with the error core gives for the same file.
 */
#include "apps/desktop/backend/open_vault_file.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "apps/desktop/backend/open_vault_fixture.h"
#include "core/base64.h"
#include "core/crypto/aead.h"
#include "core/crypto/key_derivation.h"
#include "core/file_identity.h"
#include "core/models/vault_envelope.h"
#include "core/models/vault_json.h"
#include "core/testing/case_name.h"
#include "core/testing/scratch_folder.h"
#include "core/vault_file.h"

namespace tarvek::backend {
namespace {

constexpr const char* password = "senha";

// A salt, its key and a file sealed with them.
struct SealedFile {
    // Members are initialised in the order declared: path is built from dir and key from salt, so
    // dir and salt must stay ahead of them.
    core::testing::ScratchFolder dir;
    std::filesystem::path path = dir / "vault.json";
    std::vector<std::uint8_t> salt = std::vector<std::uint8_t>(16, 3);
    core::Key key = core::derive_key(password, salt).value();

    // The password, or the key it derives, as the paired phone's slot holds it.
    VaultKeySource source(bool key_given) const {
        // A new key from the same bytes, since opening moves the key out of its source and this
        // one must serve later openings and comparisons.
        if (key_given) return core::Key::from_bytes(key.bytes());
        return MasterPassword{password};
    }

    // The stream is a temporary, so it is flushed and closed by the end of the statement and a
    // reader then finds the whole text. Truncating lets one path be written again for the next
    // case.
    void write(const std::string& text) const { std::ofstream(path, std::ios::binary | std::ios::trunc) << text; }

    // The envelope of `plaintext` sealed with the key.
    core::EncryptedVaultEnvelope sealed(std::string_view plaintext) const {
        const auto sealed =
            core::encrypt_data(key, std::span(reinterpret_cast<const std::uint8_t*>(plaintext.data()), plaintext.size()));
        return {.salt = core::base64_encode(salt),
                .nonce = core::base64_encode(sealed->nonce),
                .ciphertext = core::base64_encode(sealed->ciphertext)};
    }
};

std::string text_of(const core::EncryptedVaultEnvelope& envelope) {
    std::string text;
    core::write_envelope_json(envelope, text);
    return text;
}

// The envelope of `plaintext` with one field changed.
template <std::string core::EncryptedVaultEnvelope::*field>
std::string with(const SealedFile& file, std::string_view plaintext, std::string value) {
    // Sealed correctly first, so the replaced field is the only part that no longer belongs with
    // the others.
    auto envelope = file.sealed(plaintext);
    envelope.*field = std::move(value);
    return text_of(envelope);
}

// Opening with the key the password derives gives what opening with the password gives.
TEST(OpenVaultFile, EitherKeyOpensTheSameVaultAndNamesTheFileItRead) {
    const SealedFile file;
    for (const std::size_t items : {3, 3'000}) {  // the larger one is read in runs
        const core::Vault vault = named_vault("Casa", items);
        file.write(text_of(file.sealed(core::vault_to_json(vault))));
        // Taken after the write, so it describes the file about to be opened. The answer is a
        // result around an optional: both layers are checked before **read is used.
        const auto read = core::identity_at(file.path);
        ASSERT_TRUE(read.has_value() && read->has_value());
        for (const bool key_given : {false, true}) {
            auto opened = open_vault_file(file.path, file.source(key_given));
            ASSERT_TRUE(opened.has_value()) << core::core_error_text(opened.error().error);
            EXPECT_EQ(opened->vault, vault);
            EXPECT_EQ(opened->json.view(), core::vault_to_json(vault));
            EXPECT_TRUE(std::ranges::equal(opened->key.bytes(), file.key.bytes()));
            EXPECT_EQ(opened->salt, file.salt);
            EXPECT_EQ(opened->file, **read);
        }
    }
}

// A key given does not need the salt: a salt that is not Base64 is then left out.
TEST(OpenVaultFile, AKeyGivenOpensAFileWhoseSaltIsNotBase64) {
    const SealedFile file;
    const core::Vault vault = named_vault("Casa", 2);
    file.write(with<&core::EncryptedVaultEnvelope::salt>(file, core::vault_to_json(vault), "***"));
    auto opened = open_vault_file(file.path, file.source(true));
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->vault, vault);
    EXPECT_FALSE(opened->salt.has_value());
    // The same file fails with the password: VaultKey::take returns a given key before looking at
    // the salt, but without one an absent salt ends in decryption_failed.
    const auto refused = open_vault_file(file.path, file.source(false));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().step, FailedAt::contents);
    EXPECT_EQ(refused.error().error.kind, core::CoreErrorKind::decryption_failed);
}

struct Failure {
    const char* name;
    // The file's text from the sealed file, empty for no file.
    std::string (*text)(const SealedFile& file);
    FailedAt step;
};

class OpenVaultFileFailure : public ::testing::TestWithParam<Failure> {};

// Each failure is the one core gives, at the step the phone's answer tells apart, from either key.
TEST_P(OpenVaultFileFailure, IsCoresErrorAtItsStep) {
    const SealedFile file;
    const std::string text = GetParam().text(file);
    // An empty text writes nothing, so the path does not exist and the opening fails at the file
    // step.
    if (!text.empty()) file.write(text);
    const auto envelope = core::load_vault_file(file.path);
    for (const bool key_given : {false, true}) {
        // If the file does not load, both sources share that error; otherwise the expected one
        // comes from the core function that matches the source. A new case must fail in core too,
        // because error() is taken here without a check.
        const auto expected = !envelope  ? envelope.error()
                              : key_given ? core::open_vault_with_key(*envelope, file.key).error()
                                          : core::open_vault_with_password(*envelope, password).error();
        const auto opened = open_vault_file(file.path, file.source(key_given));
        ASSERT_FALSE(opened.has_value());
        EXPECT_EQ(opened.error().step, GetParam().step);
        EXPECT_EQ(core::core_error_text(opened.error().error), core::core_error_text(expected));
    }
}

// Listed by how far the opening gets: the file, the Base64 fields, the decryption, then the text.
// "AAAA" is valid Base64 but decodes to only three bytes, so it tests the nonce's length and not
// its encoding.
const Failure failures[] = {
    {"no_file", [](const SealedFile&) { return std::string(); }, FailedAt::file},
    {"not_an_envelope", [](const SealedFile&) { return std::string(R"({"version":1})"); }, FailedAt::file},
    {"not_json", [](const SealedFile&) { return std::string("cofre"); }, FailedAt::file},
    {"nonce_not_base64", [](const SealedFile& f) { return with<&core::EncryptedVaultEnvelope::nonce>(f, "{}", "A"); },
     FailedAt::contents},
    {"nonce_too_short", [](const SealedFile& f) { return with<&core::EncryptedVaultEnvelope::nonce>(f, "{}", "AAAA"); },
     FailedAt::contents},
    {"ciphertext_not_base64",
     [](const SealedFile& f) { return with<&core::EncryptedVaultEnvelope::ciphertext>(f, "{}", "-"); }, FailedAt::contents},
    {"ciphertext_changed",
     [](const SealedFile& f) {
         auto envelope = f.sealed(core::vault_to_json(named_vault("Casa", 2)));
         // Picks a letter that differs from the present one, A becoming B and anything else A.
         // Both are in the Base64 alphabet, so decoding still succeeds and the decryption is what
         // refuses.
         envelope.ciphertext[5] = envelope.ciphertext[5] == 'A' ? 'B' : 'A';
         return text_of(envelope);
     },
     FailedAt::contents},
    {"text_not_a_vault", [](const SealedFile& f) { return text_of(f.sealed(R"({"id":1})")); }, FailedAt::contents},
    {"large_text_not_a_vault",
     [](const SealedFile& f) {
         std::string text = core::vault_to_json(named_vault("Casa", 3'000));
         // Changes the last title, so "title":"Conta 2999" becomes "title":1,"x":"Conta 2999". The
         // 7 is the length of "title" with its quotes. The text stays well-formed JSON, and the
         // wrong type comes only near the end of a large text.
         text.replace(text.rfind("\"title\""), 7, "\"title\":1,\"x\"");
         return text_of(f.sealed(text));
     },
     FailedAt::contents},
};

INSTANTIATE_TEST_SUITE_P(All, OpenVaultFileFailure, ::testing::ValuesIn(failures), core::testing::case_name);

}  // namespace
}  // namespace tarvek::backend

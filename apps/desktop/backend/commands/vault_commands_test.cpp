/*
 * Runs the create, unlock, save and lock commands against real files in scratch folders and checks
 * both sides of each result: the envelope on disk, and the key, salt and vault held in the
 * AppState. The two sides are tied together by opening the file with the key in memory, which
 * needs no password. The failure tests make a step go wrong, through taken backup names, a file
 * size limit, a missing salt or a broken envelope, and then look for what was there before, on
 * disk, in memory or in both. The last tests put files in place that the program's own writer
 * would not produce.
 */
#include "apps/desktop/backend/commands/vault_commands.h"

#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "apps/desktop/backend/commands/import_command.h"
#include "apps/desktop/backend/open_vault_fixture.h"
#include "core/base64.h"
#include "core/crypto/aead.h"
#include "core/crypto/key_derivation.h"
#include "core/models/vault_json.h"
#include "core/models/vault_envelope.h"
#include "core/vault_file.h"
#include "core/testing/case_name.h"

namespace tarvek::backend {
namespace {

namespace fs = std::filesystem;

// Also the answer for an envelope whose salt, nonce or ciphertext is not Base64, so a damaged file
// and a wrong password read the same to the user.
constexpr const char* wrong_password_text = "Descriptografia falhou: senha mestra incorreta ou arquivo corrompido";

// A failed load is recorded as a failed expectation and answered with an empty envelope, so the
// calling test goes on to its comparisons instead of reading an empty result.
core::EncryptedVaultEnvelope envelope_on_disk(const AppState& state) {
    auto envelope = core::load_vault_file(state.vault_path);
    EXPECT_TRUE(envelope.has_value());
    return envelope.has_value() ? *envelope : core::EncryptedVaultEnvelope{};
}

// The vault the file holds, opened with the key the state holds.
std::optional<core::Vault> file_opened_with_held_key(AppState& state) {
    // The guard is held until the function returns, so the key cannot be exchanged while the file
    // is being opened with it. In **key the first star goes through the guard and the second
    // through the optional.
    auto key = state.vault_key.lock();
    if (!key->has_value()) return std::nullopt;
    auto envelope = core::load_vault_file(state.vault_path);
    if (!envelope) return std::nullopt;
    // A file sealed under another key ends as nullopt here, which never equals a vault, so the
    // callers' EXPECT_EQ fails without a check of its own.
    auto vault = core::open_vault_with_key(*envelope, **key);
    if (!vault) return std::nullopt;
    return *vault;
}

// Looks at the folder itself and not below it, and the order of the entries is unspecified, so
// callers should rely on the number found and not on positions. A missing folder throws.
std::vector<fs::path> backups_in(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".bak") found.push_back(entry.path());
    return found;
}

// True needs all three fields. False says no more than that one of them is empty, so a test that
// wants a complete lock has to look at each field, as the session test does.
bool is_open(AppState& state) {
    return state.vault_key.lock()->has_value() && state.vault_salt.lock()->has_value() &&
           state.unlocked_vault.lock()->has_value();
}

// The one group that needs real key derivations (two per create, one per unlock).
TEST(VaultSessionFlow, CreateLockUnlockSaveUnlockAndCreateOverTheOldVault) {
    core::testing::ScratchFolder dir;
    const auto state = make_app_state(dir.path() / "data");
    // Long and distinctive, so that finding it in the captured output or in a file at the end of
    // the test can only mean that it leaked.
    const std::string password = "Cavalo-Correto-Bateria-Grampo-7391";
    ::testing::internal::CaptureStderr();

    auto created = create_vault(*state, "Pessoal", password, test_instant());
    ASSERT_TRUE(created.has_value()) << created.error();
    EXPECT_EQ(created->name, "Pessoal");
    EXPECT_EQ(created->version, 1u);
    EXPECT_TRUE(created->items.empty());
    EXPECT_EQ(created->created_at, created->updated_at);
    EXPECT_EQ(created->created_at.seconds, 1'781'000'000);
    EXPECT_TRUE(vault_exists(*state));
    EXPECT_TRUE(backups_in(dir.path() / "data").empty());
    ASSERT_TRUE(is_open(*state));
    // Proves that the key left in memory is the one the file was sealed with; a later save relies
    // on that.
    EXPECT_EQ(file_opened_with_held_key(*state), *created);

    lock_vault(*state);
    EXPECT_FALSE(state->vault_key.lock()->has_value());
    EXPECT_FALSE(state->vault_salt.lock()->has_value());
    EXPECT_FALSE(state->unlocked_vault.lock()->has_value());
    EXPECT_EQ(save_vault(*state, *created, test_instant()).error(), "Cofre está bloqueado.");

    auto unlocked = unlock_vault(*state, password);
    ASSERT_TRUE(unlocked.has_value()) << unlocked.error();
    EXPECT_EQ(unlocked->view(), core::vault_to_json(*created));
    // The state holds the raw salt bytes while the envelope holds their Base64 text, hence the
    // decoding before the comparison.
    EXPECT_EQ(*state->vault_salt.lock(), core::base64_decode(envelope_on_disk(*state).salt));
    EXPECT_EQ(file_opened_with_held_key(*state), *created);

    core::Vault changed = named_vault("Pessoal", 2);
    // Carries the id over, so this is the same vault with new contents. The replacement created
    // further down must then differ from this id.
    changed.id = created->id;
    ASSERT_TRUE(save_vault(*state, changed, test_instant(1'781'000'100)).has_value());
    // Creating into an empty folder made no backup, as checked above, so the one found here comes
    // from this save.
    EXPECT_EQ(backups_in(dir.path() / "data").size(), 1u);

    // A wrong password leaves the open vault open, with its key.
    const auto key_before = state->vault_key.lock()->value().bytes();
    // An independent copy taken before the attempt: a key overwritten in place by the failed
    // unlock shows up as a difference.
    const std::vector<std::uint8_t> key_copy(key_before.begin(), key_before.end());
    EXPECT_EQ(unlock_vault(*state, "cavalo-correto").error(), wrong_password_text);
    ASSERT_TRUE(is_open(*state));
    const auto key_after = state->vault_key.lock()->value().bytes();
    EXPECT_EQ(std::vector<std::uint8_t>(key_after.begin(), key_after.end()), key_copy);
    EXPECT_EQ(*state->unlocked_vault.lock(), changed);

    lock_vault(*state);
    // The key is derived anew from the password and the salt in the saved file. This would fail if
    // the save had written a salt that does not belong to the key it sealed with.
    auto again = unlock_vault(*state, password);
    ASSERT_TRUE(again.has_value()) << again.error();
    // The answer is the vault's JSON text, and the same vault is kept open.
    EXPECT_EQ(again->view(), core::vault_to_json(changed));
    EXPECT_EQ(*state->unlocked_vault.lock(), changed);
    EXPECT_EQ(file_opened_with_held_key(*state), changed);

    // Creating over the existing vault keeps the old file as a backup that still opens.
    const auto old_bytes = core::testing::read_text(state->vault_path);
    auto replaced = create_vault(*state, "Novo", password, test_instant(1'781'000'200));
    ASSERT_TRUE(replaced.has_value()) << replaced.error();
    EXPECT_NE(replaced->id, created->id);
    // The backup's name follows from the instant given to create_vault, so the same instant leads
    // to the exact path. The earlier save ran at another second, and its backup has a name of its
    // own.
    const auto backup = core::backup_path_for(state->vault_path, core::from_time_point(test_instant(1'781'000'200)));
    EXPECT_EQ(core::testing::read_text(backup), old_bytes);
    EXPECT_EQ(*state->unlocked_vault.lock(), *replaced);

    // The password never reaches standard error or any file of the data folder.
    EXPECT_EQ(::testing::internal::GetCapturedStderr().find(password), std::string::npos);
    // Goes through subfolders too, so the vault, its backups and whatever else the commands left
    // behind are all searched.
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
        if (entry.is_regular_file()) {
            EXPECT_EQ(core::testing::read_text(entry.path()).find(password), std::string::npos) << entry.path();
        }
    }
}

TEST(CreateVault, RefusesToReplaceAVaultWhoseBackupCannotBeMade) {
    OpenVaultFixture fixture;
    const auto old_bytes = core::testing::read_text(fixture.state->vault_path);
    const auto when = test_instant(1'781'000'300);
    // The second's backup name and every numbered one after it taken: no backup can be made.
    const auto backup = core::backup_path_for(fixture.state->vault_path, core::from_time_point(when));
    fs::create_directory(backup);
    // Dropping the extension and adding a number turns x.bak into x_2.bak, x_3.bak and so on to
    // x_100.bak: 99 names, 100 with the plain one. The upper bound has to cover every number the
    // backup code tries, or the create would find a free name and succeed.
    for (int number = 2; number <= 100; ++number) {
        auto numbered = backup;
        numbered.replace_extension();
        numbered += "_" + std::to_string(number) + ".bak";
        fs::create_directory(numbered);
    }

    const auto created = create_vault(*fixture.state, "Outro", "x", when);
    ASSERT_FALSE(created.has_value());
    EXPECT_TRUE(created.error().starts_with("Não foi possível criar a cópia de segurança do cofre existente"))
        << created.error();
    // The backup comes before any change, so a failure there must leave three things in place: the
    // old file's bytes, the open vault, and the key that opens that file.
    EXPECT_EQ(core::testing::read_text(fixture.state->vault_path), old_bytes);
    EXPECT_EQ(*fixture.state->unlocked_vault.lock(), fixture.vault);
    EXPECT_EQ(file_opened_with_held_key(*fixture.state), fixture.vault);
}

// The key in memory was derived from the salt, so a new salt without a new derivation would leave
// a file the password no longer opens. The nonce is the opposite: the same key seals every save,
// and an AEAD nonce must not repeat under one key.
TEST(SaveVault, KeepsTheSaltChangesTheNonceAndBacksUpTheOldFile) {
    OpenVaultFixture fixture;
    const auto first = envelope_on_disk(*fixture.state);
    ASSERT_TRUE(save_vault(*fixture.state, fixture.vault, test_instant(1'781'000'001)).has_value());
    const auto second = envelope_on_disk(*fixture.state);
    EXPECT_EQ(second.version, 1u);
    EXPECT_EQ(second.salt, first.salt);
    EXPECT_NE(second.nonce, first.nonce);
    EXPECT_EQ(core::base64_decode(second.nonce)->size(), 12u);
    EXPECT_EQ(backups_in(fixture.dir.path()).size(), 1u);
    EXPECT_EQ(file_opened_with_held_key(*fixture.state), fixture.vault);
}

TEST(SaveVault, AnotherVaultBecomesTheOpenOneOnlyAfterTheFileWasWritten) {
    OpenVaultFixture fixture;
    // A save takes the whole vault it is given and does not ask that its name match the open one.
    const core::Vault other = named_vault("Outro", 3);
    ASSERT_TRUE(save_vault(*fixture.state, other, test_instant()).has_value());
    EXPECT_EQ(*fixture.state->unlocked_vault.lock(), other);
    EXPECT_EQ(file_opened_with_held_key(*fixture.state), other);

    // A file size limit below the vault's makes the write fail (EFBIG, SIGXFSZ ignored): memory keeps the
    // previous vault. Only the soft limit moves, so it goes back.
    rlimit limits{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limits), 0);
    // The default action of SIGXFSZ ends the process, which would take the whole test run with it.
    // The previous handler is kept to be put back.
    const auto on_too_large = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = limits;
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit holds for the whole process, so the outcome is stored and checked after limit and
    // handler are back. An assertion that returned from here would leave 64 bytes as the limit for
    // the tests that follow.
    const auto failed = save_vault(*fixture.state, fixture.vault, test_instant());
    ::setrlimit(RLIMIT_FSIZE, &limits);
    std::signal(SIGXFSZ, on_too_large);
    ASSERT_FALSE(failed.has_value());
    EXPECT_TRUE(failed.error().starts_with("Erro de I/O de arquivo: ")) << failed.error();
    // The refused vault is the fixture's first one, so finding the other here tells a kept state
    // from an overwritten one. The file still opening as the other shows that the failed write did
    // not cut it short.
    EXPECT_EQ(*fixture.state->unlocked_vault.lock(), other);
    EXPECT_EQ(file_opened_with_held_key(*fixture.state), other);
}

TEST(SaveVault, WithAKeyButNoSaltWritesNothing) {
    OpenVaultFixture fixture;
    const auto bytes = core::testing::read_text(fixture.state->vault_path);
    // Takes away the salt alone and leaves the key. An envelope written in this state could not
    // carry the salt the password needs, so the save has to stop before it touches the file.
    fixture.state->vault_salt.lock()->reset();
    EXPECT_EQ(save_vault(*fixture.state, named_vault("x"), test_instant()).error(), "Salt do cofre não encontrado.");
    EXPECT_EQ(core::testing::read_text(fixture.state->vault_path), bytes);
}

struct UnlockFailure {
    const char* name;
    const char* file;  // nullptr: no file
    // Compared as a prefix, because some texts go on with details of the parser or of the key
    // derivation.
    const char* error_prefix;
};

class UnlockVaultFailure : public ::testing::TestWithParam<UnlockFailure> {};

TEST_P(UnlockVaultFailure, KeepsTheOpenVaultAndGivesTheText) {
    OpenVaultFixture fixture;
    // A null pointer means no file, while an empty string leaves a file of zero bytes, which fails
    // with another text. The temporary stream closes at the end of its statement, so the bytes are
    // written before the unlock reads them.
    if (GetParam().file == nullptr)
        fs::remove(fixture.state->vault_path);
    else
        std::ofstream(fixture.state->vault_path, std::ios::binary | std::ios::trunc) << GetParam().file;
    const auto result = unlock_vault(*fixture.state, "qualquer");
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().starts_with(GetParam().error_prefix)) << result.error();
    EXPECT_EQ(*fixture.state->unlocked_vault.lock(), fixture.vault);
    EXPECT_TRUE(is_open(*fixture.state));
}

// The envelope's own errors, whether or not the key derivation started meanwhile.
const UnlockFailure unlock_failures[] = {
    {"no_file", nullptr, "Nenhum cofre encontrado no computador."},
    {"not_an_envelope", "{\"version\":1}", "Erro de serialização/deserialização: missing field `salt`"},
    {"empty_file", "", "Erro de serialização/deserialização: "},
    {"salt_not_base64", R"({"version":1,"salt":"***","nonce":"AAAAAAAAAAAAAAAA","ciphertext":"AAAA"})", wrong_password_text},
    {"nonce_not_base64", R"({"version":1,"salt":"AAAAAAAAAAAAAAAAAAAAAA==","nonce":"A","ciphertext":"AAAA"})",
     wrong_password_text},
    {"ciphertext_not_base64", R"({"version":1,"salt":"AAAAAAAAAAAAAAAAAAAAAA==","nonce":"AAAAAAAAAAAAAAAA","ciphertext":"-"})",
     wrong_password_text},
    {"salt_too_short", R"({"version":1,"salt":"AAAA","nonce":"AAAAAAAAAAAAAAAA","ciphertext":"AAAA"})",
     "Erro de derivação de chave: "},
};

// GoogleTest accepts letters, digits and underscores in a case's name and no duplicates, so new
// rows must keep to that. The short salt is valid Base64: it passes the decoding and fails in the
// key derivation, hence its different text.
INSTANTIATE_TEST_SUITE_P(All, UnlockVaultFailure, ::testing::ValuesIn(unlock_failures),
                         core::testing::case_name);

// A file written by another program may hold the vault in any JSON form; the answer is always our own
// compact form, whether it comes out shorter or longer than the file's text.
TEST(UnlockVaultJson, AnswersTheCompactFormWhateverFormTheFileHolds) {
    const core::Vault vault = named_vault("Forma", 40);
    // The ordered type keeps the members in the order they were written. The array form below
    // drops the keys and is read by position, so a type that sorts its keys would put values in
    // the wrong places.
    const auto ours = nlohmann::ordered_json::parse(core::vault_to_json(vault));
    nlohmann::ordered_json items_as_arrays = nlohmann::ordered_json::array();
    for (const auto& item : ours["items"]) {
        nlohmann::ordered_json values = nlohmann::ordered_json::array();
        // Keeps the values and drops the keys: {"a":1,"b":2} becomes [1,2].
        for (const auto& [key, value] : item.items()) values.push_back(value);
        items_as_arrays.push_back(std::move(values));
    }
    nlohmann::ordered_json array_form = nlohmann::ordered_json::array();
    for (const auto& [key, value] : ours.items()) array_form.push_back(key == "items" ? items_as_arrays : value);

    const std::vector<std::uint8_t> salt(16, 7);
    // Derived once for both forms, since the derivation is the slow part and the salt is the same.
    const auto key = core::derive_key("senha", salt);
    ASSERT_TRUE(key.has_value());
    for (const std::string& text : {array_form.dump(), ours.dump(4)}) {
        core::testing::ScratchFolder dir;
        const auto state = make_app_state(dir.path());
        // Seals the text exactly as it stands. Sealing a Vault object instead would write the
        // program's own form and leave nothing to test.
        const auto sealed = core::encrypt_data(*key, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        ASSERT_TRUE(sealed.has_value());
        const core::EncryptedVaultEnvelope envelope{.salt = core::base64_encode(salt),
                                                    .nonce = core::base64_encode(sealed->nonce),
                                                    .ciphertext = core::base64_encode(sealed->ciphertext)};
        ASSERT_TRUE(core::save_vault_file(state->vault_path, envelope).has_value());

        const auto answered = unlock_vault(*state, "senha");
        ASSERT_TRUE(answered.has_value()) << answered.error();
        EXPECT_EQ(answered->view(), core::vault_to_json(vault)) << text.substr(0, 80);
        EXPECT_EQ(*state->unlocked_vault.lock(), vault);
    }
}

// Another program's JSON writer may escape the slashes of Base64: the salt is then not taken from the
// text ahead of the envelope, and the file opens all the same.
TEST(UnlockVault, OpensAFileWhoseBase64HasEscapedSlashes) {
    const core::Vault vault = named_vault("Barras", 3);
    // Sixteen such bytes are 128 one bits: 21 groups of six give 21 slashes, and the last two
    // bits, filled up with four zeros, give 48, which is w.
    const std::vector<std::uint8_t> salt(16, 0xff);  // "/////////////////////w=="
    const auto key = core::derive_key("senha", salt);
    ASSERT_TRUE(key.has_value());
    const auto envelope = core::seal_vault_with_key(vault, *key, salt);
    ASSERT_TRUE(envelope.has_value());
    std::string text;
    core::write_envelope_json(*envelope, text);
    // The insertion moves the slash to at + 1, so the search goes on at at + 2; from at + 1 it
    // would find the same slash for ever. In a/b the slash at 1 becomes a\/b and the search
    // resumes at 3.
    for (std::size_t at = text.find('/'); at != std::string::npos; at = text.find('/', at + 2)) text.insert(at, "\\");

    core::testing::ScratchFolder dir;
    const auto state = make_app_state(dir.path());
    std::ofstream(state->vault_path, std::ios::binary | std::ios::trunc) << text;
    const auto answered = unlock_vault(*state, "senha");
    ASSERT_TRUE(answered.has_value()) << answered.error();
    EXPECT_EQ(answered->view(), core::vault_to_json(vault));
    EXPECT_EQ(*state->vault_salt.lock(), salt);
}

TEST(UnlockVault, AFolderAtTheVaultPathCountsAsAVaultAndFailsToRead) {
    core::testing::ScratchFolder dir;
    const auto state = make_app_state(dir.path());
    fs::create_directory(state->vault_path);
    // Whatever stands at the path counts as a vault, so the user gets the read error instead of
    // being told that there is none.
    EXPECT_TRUE(vault_exists(*state));
    const auto result = unlock_vault(*state, "x");
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().starts_with("Erro de I/O de arquivo: ")) << result.error();
}

TEST(LockVault, LeavesTheFileAndThePendingSessionAlone) {
    OpenVaultFixture fixture;
    *fixture.state->connect_session.lock() = ConnectSession{.session_id = "s", .mode = "pair", .mobile_url = "",
                                                            .approved = true, .unlocked = false, .created_at = 1,
                                                            .claimed = false, .spent = false};
    const auto bytes = core::testing::read_text(fixture.state->vault_path);
    lock_vault(*fixture.state);
    // A second lock finds nothing to clear and must do no harm.
    lock_vault(*fixture.state);
    EXPECT_FALSE(is_open(*fixture.state));
    EXPECT_EQ(core::testing::read_text(fixture.state->vault_path), bytes);
    EXPECT_TRUE(fixture.state->connect_session.lock()->has_value());
}

}  // namespace
}  // namespace tarvek::backend

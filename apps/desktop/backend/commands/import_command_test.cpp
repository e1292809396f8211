/*
 * Checks the import from three sides: the choice of folder, the command itself on an open vault,
 * and the answers that the dispatcher sends as text. What a command returns is compared with the
 * vault in memory and with the vault decrypted from its file, since a failure can leave these two
 * apart. Cases that must write nothing compare the file's bytes before and after. The failed write
 * is forced in a child process through a file size limit.
 */
#include "apps/desktop/backend/app_result.h"
#include "apps/desktop/backend/commands/import_command.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <future>

#include <gtest/gtest.h>

#include "apps/desktop/backend/dispatch.h"
#include "apps/desktop/backend/open_vault_fixture.h"
#include "core/models/vault_json.h"
#include "core/testing/case_name.h"
#include "core/vault_file.h"

namespace tarvek::backend {
namespace {

namespace fs = std::filesystem;

constexpr const char* two_logins_csv =
    "Website name,Website URL,Login,Password,Comment\n"
    "Banco,https://banco.example,ana,s3nha-banco,\n"
    "Correio,https://mail.example,ana@mail.example,s3nha-mail,nota\n";

// Counts direct entries of the folder, so a temporary file left behind would show.
std::size_t files_in(const fs::path& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// Opens the file with the key held in the state, so the result is what was really written and not
// the copy in memory. It holds the key lock until it returns, so a caller must not be holding that
// lock. If the file does not open, the test is marked failed and an empty vault comes back.
core::Vault vault_in_file(AppState& state) {
    auto key = state.vault_key.lock();
    auto envelope = core::load_vault_file(state.vault_path);
    EXPECT_TRUE(envelope.has_value());
    auto vault = core::open_vault_with_key(*envelope, key->value());
    EXPECT_TRUE(vault.has_value());
    return vault.has_value() ? *vault : core::Vault{};
}

struct FolderCase {
    const char* name;
    const char* target;
    core::VaultFolder folder;
};

class ImportFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(ImportFolder, IsChosenByExactName) { EXPECT_EQ(import_folder(GetParam().target), GetParam().folder); }

// The match is on the exact text: a lower-case letter or a blank at the end already makes a custom
// folder, and that folder keeps the name as given.
const FolderCase folder_cases[] = {
    {"personal", "Personal", core::VaultFolder::builtin(core::FolderKind::personal)},
    {"family", "Family", core::VaultFolder::builtin(core::FolderKind::family)},
    {"finance", "Finance", core::VaultFolder::builtin(core::FolderKind::finance)},
    {"work", "Work", core::VaultFolder::builtin(core::FolderKind::work)},
    {"lower_case_is_custom", "work", core::VaultFolder::custom("work")},
    {"blank_after_is_custom", "Work ", core::VaultFolder::custom("Work ")},
    {"empty_is_custom", "", core::VaultFolder::custom("")},
    {"other", "Viagens", core::VaultFolder::custom("Viagens")},
};

INSTANTIATE_TEST_SUITE_P(All, ImportFolder, ::testing::ValuesIn(folder_cases),
                         core::testing::case_name);

TEST(ImportKasperskyFile, AddsTheEntriesSavesAndAnswersTheVaultInMemory) {
    OpenVaultFixture fixture;
    const auto first = import_kaspersky_file(*fixture.state, two_logins_csv, "Work", test_instant());
    ASSERT_TRUE(first.has_value()) << first.error();
    EXPECT_EQ(first->added, 2u);
    ASSERT_EQ(first->vault.items.size(), fixture.vault.items.size() + 2);
    EXPECT_EQ(first->vault.items.back().folder, core::VaultFolder::builtin(core::FolderKind::work));
    // Three copies must agree after a successful import: the one returned, the open one and the
    // one on file.
    EXPECT_EQ(*fixture.state->unlocked_vault.lock(), first->vault);
    EXPECT_EQ(vault_in_file(*fixture.state), first->vault);

    // The same export again adds every entry again.
    const auto second = import_kaspersky_file(*fixture.state, two_logins_csv, "Work", test_instant(1'781'000'009));
    ASSERT_TRUE(second.has_value()) << second.error();
    EXPECT_EQ(second->added, 2u);
    EXPECT_EQ(second->vault.items.size(), fixture.vault.items.size() + 4);
    // The new items and the vault take the command's instant.
    const core::DateTime instant = core::from_time_point(test_instant(1'781'000'009));
    // The second import ran nine seconds into the 1'781'000'000 count, and its items carry that
    // time as both creation and change time.
    EXPECT_EQ(second->vault.items.back().created_at, instant);
    EXPECT_EQ(second->vault.items.back().updated_at, instant);
    EXPECT_EQ(second->vault.updated_at, instant);

    // A save of exactly the returned vault writes the same items.
    ASSERT_TRUE(save_vault(*fixture.state, second->vault, test_instant(1'781'000'010)).has_value());
    // Compares the items alone, because this save ran at a later instant than the import.
    EXPECT_EQ(vault_in_file(*fixture.state).items, second->vault.items);
}

// A plain-text export with Windows line ends: a comment and a note text of several lines, some of
// which look like keys.
constexpr const char* multi_line_text_export =
    "Websites\r\n"
    "\r\n"
    "Website name: Banco\r\n"
    "Website URL: https://banco.example\r\n"
    "Login: ana\r\n"
    "Password: nova-2025\r\n"
    "Comment: changed my password in 2024\r\n"
    "Password: old-pw-2019\r\n"
    "Login: old-login\r\n"
    "\r\n"
    "---\r\n"
    "Notes\r\n"
    "Name: Servidor\r\n"
    "Text: line 1\r\n"
    "\r\n"
    "Password: hdwd823gahfb12!sopdf\r\n"
    "Websites\r\n"
    "---\r\n";

// Lines that look like keys must not overwrite the fields read before them, or the old password in
// the comment would replace the current one.
TEST(ImportKasperskyFile, PlainTextExportKeepsEveryLineOfCommentsAndNotesInTheFile) {
    OpenVaultFixture fixture;
    const auto result = import_kaspersky_file(*fixture.state, multi_line_text_export, "Personal", test_instant());
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(result->added, 2u);
    const core::Vault saved = vault_in_file(*fixture.state);
    EXPECT_EQ(saved, result->vault);
    ASSERT_EQ(saved.items.size(), fixture.vault.items.size() + 2);

    // The two new items are at the end in the order of the export: the login second to last, the
    // note last.
    const core::VaultItem& login = saved.items[saved.items.size() - 2];
    EXPECT_EQ(login.title, "Banco");
    EXPECT_EQ(login.data, core::ItemData(core::LoginPayload{.username = "ana", .password = "nova-2025",
                                                            .url = "https://banco.example", .totp_secret = std::nullopt}));
    // The comment runs on over the next two lines, joined by plain \n although the export uses
    // \r\n. User name and password above are still the first ones, "ana" and "nova-2025".
    EXPECT_EQ(login.notes, "changed my password in 2024\nPassword: old-pw-2019\nLogin: old-login");

    const core::VaultItem& note = saved.items.back();
    EXPECT_EQ(note.title, "Servidor");
    EXPECT_EQ(note.category, core::ItemCategory::secure_note);
    // The blank line inside the note is kept, and "Websites" stays text here instead of opening a
    // new section.
    EXPECT_EQ(note.data, core::ItemData(core::SecureNotePayload{"line 1\n\nPassword: hdwd823gahfb12!sopdf\nWebsites"}));
}

TEST(ImportKasperskyFile, NothingRecognisedAnswersZeroAndWritesNothing) {
    OpenVaultFixture fixture;
    // Taken before the call, as the import must add no file to the folder and change no byte of
    // the vault file.
    const auto files_before = files_in(fixture.dir.path());
    const auto bytes = core::testing::read_text(fixture.state->vault_path);
    const auto result = import_kaspersky_file(*fixture.state, "nada aqui", "Personal", test_instant(1'781'000'050));
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(result->added, 0u);
    EXPECT_EQ(result->vault, fixture.vault);
    EXPECT_EQ(files_in(fixture.dir.path()), files_before);
    EXPECT_EQ(core::testing::read_text(fixture.state->vault_path), bytes);
}

TEST(ImportKasperskyFile, LockedVaultRefusesWhateverTheText) {
    core::testing::ScratchFolder dir;
    const auto state = make_app_state(dir.path());
    // The lock check comes before the text is read, so even the empty text gets the locked error
    // and not an answer of zero.
    for (const char* text : {"", "nada", two_logins_csv})
        EXPECT_EQ(import_kaspersky_file(*state, text, "Work", test_instant()).error(),
                  "Cofre precisa estar desbloqueado para importar.");
}

// Both errors return after the import and before the write, and nothing is taken back on that
// path.
TEST(ImportKasperskyFile, MissingKeyOrSaltKeepsTheItemsInMemoryOnly) {
    OpenVaultFixture fixture;
    const auto bytes = core::testing::read_text(fixture.state->vault_path);
    fixture.state->vault_salt.lock()->reset();
    EXPECT_EQ(import_kaspersky_file(*fixture.state, two_logins_csv, "Work", test_instant()).error(),
              "Salt do cofre não encontrado.");
    // Key and salt are both gone now. The key is checked first, so its error is the one reported.
    fixture.state->vault_key.lock()->reset();
    EXPECT_EQ(import_kaspersky_file(*fixture.state, two_logins_csv, "Work", test_instant()).error(), "Cofre bloqueado.");
    // Two calls that each left two logins in memory make four, while the file still has the bytes
    // it began with.
    EXPECT_EQ(fixture.state->unlocked_vault.lock()->value().items.size(), fixture.vault.items.size() + 4);
    EXPECT_EQ(core::testing::read_text(fixture.state->vault_path), bytes);
}

// A write that fails (the file size limit, in a child so the limit stays there) takes the items back out;
// the retry, once the limit is gone, adds them once.
TEST(ImportKasperskyFile, AFailedWriteTakesItsItemsBackAndTheRetryAddsThemOnce) {
    OpenVaultFixture fixture;
    const auto bytes = core::testing::read_text(fixture.state->vault_path);
    const std::size_t before = fixture.vault.items.size();
    // The child gets its own copy of the state in memory but works on the same vault file, so the
    // parent checks nothing but the exit code.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves by _exit on every path, so the fixture's destructors and GoogleTest's own
    // closing work run in the parent alone. Ignoring SIGXFSZ makes a write past the limit return
    // an error instead of killing the child.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // The limit is the file's present size, which a vault with two more logins does not fit
        // in. Only the soft limit is lowered; the hard one stays unlimited, so the child may raise
        // it again for the retry.
        rlimit limit{static_cast<rlim_t>(bytes.size()), RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const auto failed = import_kaspersky_file(*fixture.state, two_logins_csv, "Work", test_instant());
        // Error 27 is EFBIG on Linux. Any other failure would mean that the case did not reach the
        // size limit.
        if (failed.has_value() || !failed.error().ends_with("(os error 27)")) ::_exit(1);
        if (fixture.state->unlocked_vault.lock()->value() != fixture.vault) ::_exit(2);
        if (core::testing::read_text(fixture.state->vault_path) != bytes) ::_exit(3);
        limit.rlim_cur = RLIM_INFINITY;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const auto retried = import_kaspersky_file(*fixture.state, two_logins_csv, "Work", test_instant());
        if (!retried.has_value() || retried->added != 2) ::_exit(4);
        // Two more than at the start, not four: the items of the failed try are gone, from memory
        // here and from the file in the next check.
        if (fixture.state->unlocked_vault.lock()->value().items.size() != before + 2) ::_exit(5);
        if (vault_in_file(*fixture.state).items.size() != before + 2) ::_exit(6);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code to read, so that is ruled out first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no EFBIG; 2: items kept; 3: file changed; 4-6: the retry";
}

// Dispatcher answers that need an open vault.
class OpenVaultDispatch : public ::testing::Test {
protected:
    // Stands in for the real launcher, so no test can open a browser.
    class NoLauncher final : public UrlLauncher {
    public:
        AppResult<void> launch(const std::string&) override { return {}; }
    };

    // Sends one command through the dispatcher with a fixed clock and address and returns its
    // answer.
    CommandAnswer call(const std::string& name, const nlohmann::json& payload) {
        CommandServices services{.state = *fixture_.state, .runtime = runtime_, .url_launcher = launcher_,
                                 .clock = [] { return test_instant(1'781'000'500); },
                                 .lan_ip = [] { return std::string("127.0.0.1"); }};
        // The responder writes into this local by reference, so the answer has to arrive before
        // dispatch_command returns.
        CommandAnswer answer;
        dispatch_command({.name = name, .args = payload,
                          .responder = Responder([&answer](CommandAnswer a) { answer = std::move(a); })},
                         services);
        return answer;
    }

    // Declared before the runtime, so the runtime is destroyed first, while the state still
    // exists.
    OpenVaultFixture fixture_;
    Runtime runtime_{1, 1};
    NoLauncher launcher_;
};

TEST_F(OpenVaultDispatch, ImportThatFindsNothingAnswersZeroAndTheVault) {
    const auto answer = call("import_kaspersky_file", {{"content", "nada"}, {"targetFolder", "Work"}});
    ASSERT_TRUE(answer.ok) << answer.text.view();
    // The outcome goes out as an array of two: the count, then the whole vault.
    EXPECT_EQ(answer.text.view(), "[0," + core::vault_to_json(fixture_.vault) + "]");
}

// Each call leaves out one argument, and the error names that key.
TEST_F(OpenVaultDispatch, ImportArgumentsAreReadInOrder) {
    EXPECT_EQ(call("import_kaspersky_file", {{"targetFolder", "Work"}}).text.view(),
              "Argumento inválido para o comando import_kaspersky_file: chave content: a chave está ausente");
    EXPECT_EQ(call("import_kaspersky_file", {{"content", "x"}}).text.view(),
              "Argumento inválido para o comando import_kaspersky_file: chave targetFolder: a chave está ausente");
}

TEST_F(OpenVaultDispatch, SaveWithoutAReadableVaultChangesNothing) {
    const auto bytes = core::testing::read_text(fixture_.state->vault_path);
    // Starts from a valid vault and removes one field, so the error can come from nothing but
    // "items".
    auto broken = nlohmann::json::parse(core::vault_to_json(named_vault("Outro")));
    broken.erase("items");
    // Three ways to have no vault to save: no such key, a null, and an object that lacks a field.
    // nlohmann reads the nested braces of a name and a value as an object with one key.
    const struct {
        nlohmann::json payload;
        const char* error;
    } cases[] = {
        {nlohmann::json::object(), "Argumento inválido para o comando save_vault: chave vault: a chave está ausente"},
        {{{"vault", nullptr}},
         "Argumento inválido para o comando save_vault: chave vault: invalid type: null, expected struct Vault"},
        {{{"vault", broken}}, "Argumento inválido para o comando save_vault: chave vault: missing field `items`"},
    };
    for (const auto& c : cases) {
        const auto answer = call("save_vault", c.payload);
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.text.view(), c.error);
    }
    // Checked after all three refusals: neither the file nor the open vault took anything from
    // them.
    EXPECT_EQ(core::testing::read_text(fixture_.state->vault_path), bytes);
    EXPECT_EQ(*fixture_.state->unlocked_vault.lock(), fixture_.vault);
}

TEST_F(OpenVaultDispatch, SaveAnswersNullAndTheVaultReadsBackEqual) {
    const core::Vault other = named_vault("Outro", 2);
    // The unknown key "extra" must not make the command fail.
    const auto answer = call("save_vault", {{"vault", nlohmann::json::parse(core::vault_to_json(other))}, {"extra", 1}});
    ASSERT_TRUE(answer.ok) << answer.text.view();
    EXPECT_EQ(answer.text.view(), "null");
    EXPECT_EQ(vault_in_file(*fixture_.state), other);
}

TEST_F(OpenVaultDispatch, StatusOfAnUnlockedSessionCarriesTheOpenVault) {
    const auto session = nlohmann::json::parse(call("create_connect_session", {{"mode", "unlock"}}).text.view());
    // Set by hand, in place of a phone. Approved stays false, and the status below reports the two
    // flags as they are, without deriving one from the other.
    fixture_.state->connect_session.lock()->value().unlocked = true;
    const auto answer = call("check_connect_status", {{"sessionId", session.at("session_id")}});
    // The id is random, so the expected text takes it from the first answer. The clock is fixed,
    // which makes the session zero seconds old and not expired.
    EXPECT_EQ(answer.text.view(), R"({"session_id":")" + session.at("session_id").get<std::string>() +
                               R"(","mode":"unlock","approved":false,"unlocked":true,"expired":false,"vault":)" +
                               core::vault_to_json(fixture_.vault) + "}");
}

}  // namespace
}  // namespace tarvek::backend

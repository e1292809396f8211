// The vault file another writer changed while the vault is open (a sync tool's copy, a backup put back
// by hand, a second copy of the program) is never replaced by save or import; a linked vault stays linked.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "apps/desktop/backend/commands/import_command.h"
#include "apps/desktop/backend/commands/vault_commands.h"
#include "apps/desktop/backend/open_vault_fixture.h"
#include "core/models/vault_json.h"
#include "core/testing/scratch_folder.h"
#include "core/testing/small_file_system.h"
#include "core/vault_file.h"

namespace tarvek::backend {
namespace {

namespace fs = std::filesystem;
using core::testing::read_text;

constexpr const char* session_password = "senha-desta-sessão";
// Ends right before the conflict file's path. conflict_named_in cuts the text at this length, so
// the wording must match the message byte for byte.
constexpr const char* refused_prefix =
    "O arquivo do cofre foi alterado fora desta sessão depois que o cofre foi aberto, por isso não foi substituído. "
    "As alterações desta sessão estão em ";
// One header row and two logins, so an import into an empty vault gives two items.
constexpr const char* two_logins_csv =
    "Website name,Website URL,Login,Password,Comment\n"
    "Banco,https://banco.example,ana,s3nha-banco,\n"
    "Correio,https://mail.example,ana@mail.example,s3nha-mail,nota\n";

// The conflict file a refusal names, taken from its text.
fs::path conflict_named_in(const std::string& error) {
    EXPECT_TRUE(error.starts_with(refused_prefix)) << error;
    const std::size_t start = std::string_view(refused_prefix).size();
    // The path runs from the end of the prefix to the words that follow it. Without those words
    // find gives npos and substr takes the rest of the text; an error shorter than the prefix
    // makes substr throw, which fails the test as well.
    return error.substr(start, error.find(", que abre com a senha mestra desta sessão.", start) - start);
}

// Opens the file from the password alone, with nothing from the state, which shows that the file
// can be used after the session has ended.
core::Vault opened_with_password(const fs::path& file, std::string_view password) {
    auto envelope = core::load_vault_file(file);
    EXPECT_TRUE(envelope.has_value()) << file;
    if (!envelope) return {};
    auto vault = core::open_vault_with_password(*envelope, password);
    EXPECT_TRUE(vault.has_value());
    return vault ? *vault : core::Vault{};
}

// Another computer's vault under another master password, put in place by a rename as sync tools do.
// Returns its bytes.
std::string rename_another_vault_over(const AppState& state, const fs::path& scratch) {
    // The scratch folder must be on the same file system as the vault, because a rename cannot
    // cross from one to another.
    const auto elsewhere = scratch / "do-outro-computador.zvault";
    const auto sealed = core::seal_vault(named_vault("Outro computador", 3), "outra-senha");
    EXPECT_TRUE(sealed.has_value());
    EXPECT_TRUE(core::save_vault_file(elsewhere, *sealed).has_value());
    // Read before the rename, after which this path no longer exists. The state is not told of the
    // exchange and still knows the file it wrote itself.
    const std::string bytes = read_text(elsewhere);
    fs::rename(elsewhere, state.vault_path);
    return bytes;
}

TEST(VaultFileChangedElsewhere, SaveAndImportAreRefusedAndTheirChangesKeptBesideIt) {
    core::testing::ScratchFolder dir;
    const auto state = make_app_state(dir.path() / "data");
    const auto created = create_vault(*state, "Meu cofre", session_password, test_instant());
    ASSERT_TRUE(created.has_value()) << created.error();
    const std::string replacing = rename_another_vault_over(*state, dir.path());

    const core::Vault changed = named_vault("Meu cofre alterado", 2);
    const auto saved = save_vault(*state, changed, test_instant(1'781'000'001));
    ASSERT_FALSE(saved.has_value());
    EXPECT_TRUE(saved.error().ends_with(
        ", que abre com a senha mestra desta sessão. Para carregar o arquivo como está agora, bloqueie e desbloqueie o "
        "cofre; as alterações desta sessão ficam só naquele arquivo. Para ficar com elas, feche o programa e ponha "
        "aquele arquivo no lugar de " + state->vault_path.string() + ", como explica o README."))
        << saved.error();
    EXPECT_EQ(read_text(state->vault_path), replacing) << "the replacing file, byte for byte";
    const auto saved_conflict = conflict_named_in(saved.error());
    EXPECT_EQ(saved_conflict.parent_path(), state->vault_path.parent_path());
    // The conflict file is sealed under the session's password and not under that of the file now
    // in place, so the user can open it with the password just used.
    EXPECT_EQ(opened_with_password(saved_conflict, session_password), changed);
    EXPECT_EQ(**state->unlocked_vault.lock(), *created) << "the open vault is the one last written";

    const auto imported = import_kaspersky_file(*state, two_logins_csv, "Work", test_instant(1'781'000'002));
    ASSERT_FALSE(imported.has_value());
    EXPECT_EQ(read_text(state->vault_path), replacing);
    EXPECT_EQ(conflict_named_in(imported.error()), saved_conflict) << "the session's one conflict file";
    // The import builds on the open vault, which is still the empty one created above, so its
    // conflict file holds 0 + 2 = 2 items and replaces what the refused save had put there.
    EXPECT_EQ(opened_with_password(saved_conflict, session_password).items.size(), 2u);
    EXPECT_EQ(**state->unlocked_vault.lock(), *created) << "the refused import took its items back out";

    // Locking and unlocking loads the file as it is now, and saving works again.
    lock_vault(*state);
    // The other computer's password is needed now, since unlocking reads whatever file is in
    // place.
    const auto unlocked = unlock_vault(*state, "outra-senha");
    ASSERT_TRUE(unlocked.has_value()) << unlocked.error();
    EXPECT_EQ((*state->unlocked_vault.lock())->name, "Outro computador");
    ASSERT_TRUE(save_vault(*state, changed, test_instant(1'781'000'003)).has_value());
    // Key and salt come from the latest unlock, so the changes are now sealed under the other
    // password, although they were made in the first session.
    EXPECT_EQ(opened_with_password(state->vault_path, "outra-senha"), changed);
}

// The refused save's changes cannot be kept beside the vault either (a full disk, a small tmpfs in a child
// with a mount namespace of its own): the message says to free space and save again, the vault stays open,
// and the save after freeing space keeps the change in the conflict file.
TEST(VaultFileChangedElsewhere, OnAFullDiskTheChangesStayOpenUntilSpaceIsFreed) {
    core::testing::ScratchFolder dir;
    // An expectation failing in the child would be lost with the child's copy of the test's
    // results, so each check there ends in an exit code. _exit also skips destructors, which keeps
    // the child from removing the scratch folder the parent still owns.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // 4u << 20 is 4,194,304 bytes, 4 MiB: room for the vaults, and quick to fill.
        core::testing::SmallFileSystem disk(dir.path() / "disco", 4u << 20);
        if (!disk.mounted()) ::_exit(77);
        const auto state = make_app_state(dir.path() / "disco" / "data");
        if (!create_vault(*state, "Meu cofre", session_password, test_instant())) ::_exit(1);
        // The scratch path is on the small disk this time, because the rename must stay within one
        // file system.
        rename_another_vault_over(*state, dir.path() / "disco");
        const auto filler = dir.path() / "disco" / "enchimento";
        // Written after the vaults are in place, so the free space measured is what is really
        // left. It leaves 4096 bytes, and the vault saved next has to need more than that, or its
        // conflict file would fit.
        core::testing::write_text(filler, std::string(disk.free_bytes() - 4096, 'x'));
        const core::Vault changed = named_vault("Meu cofre alterado", 200);
        const auto full = save_vault(*state, changed, test_instant(1'781'000'001));
        // The error is read only when the save failed, as the first operand decides otherwise.
        // Error 28 is ENOSPC on Linux.
        if (full || full.error() !=
                        "O arquivo do cofre foi alterado fora desta sessão depois que o cofre foi aberto, por isso não "
                        "foi substituído, e as alterações desta sessão não puderam ser gravadas à parte (Erro de I/O "
                        "de arquivo: No space left on device (os error 28)). Elas continuam no cofre aberto: libere "
                        "espaço no disco ou corrija esse erro e salve de novo, sem bloquear o cofre antes disso.")
            ::_exit(2);
        if (!state->vault_key.lock()->has_value() || !state->unlocked_vault.lock()->has_value()) ::_exit(3);
        // A conflict file cut short by the full disk must not stay behind, as it could be taken
        // for a good copy.
        for (const auto& entry : fs::directory_iterator(state->vault_path.parent_path()))
            if (entry.path().filename().string().starts_with("vault.conflict_")) ::_exit(4);
        fs::remove(filler);
        const auto freed = save_vault(*state, changed, test_instant(1'781'000'002));
        // Freeing space does not make the save succeed: the vault file is still the other
        // computer's. What changes is that the refusal can now name a conflict file.
        if (freed || !freed.error().starts_with(refused_prefix)) ::_exit(5);
        if (opened_with_password(conflict_named_in(freed.error()), session_password) != changed) ::_exit(6);
        ::_exit(0);
    }
    int status = 0;
    // A child ended by a signal has no exit code, so WIFEXITED comes first. Code 77 is looked at
    // before the comparison with 0, since it means a skip and not a failure.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no small file system of the test's own (needs root)";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: create; 2: the full-disk message; 3: the vault closed; 4: a conflict "
                                         "file; 5-6: the save after freeing space";
}

TEST(VaultFileChangedElsewhere, AFileDeletedWhileOpenIsWrittenAgain) {
    OpenVaultFixture fixture;
    fs::remove(fixture.state->vault_path);
    // With the file gone there is nothing of another writer's to lose, so the save goes ahead. The
    // second save checks that the state now knows the new file and does not take it for a foreign
    // one.
    ASSERT_TRUE(save_vault(*fixture.state, fixture.vault, test_instant(1'781'000'001)).has_value());
    EXPECT_TRUE(fs::exists(fixture.state->vault_path));
    ASSERT_TRUE(save_vault(*fixture.state, fixture.vault, test_instant(1'781'000'002)).has_value())
        << "the file written is the one known from then on";
}

TEST(VaultFileChangedElsewhere, CreatingAVaultStillReplacesWhateverIsThere) {
    OpenVaultFixture fixture;
    const std::string replacing = rename_another_vault_over(*fixture.state, fixture.dir.path());
    // Creating does not ask whether the file is the one this session knows; the backup is what
    // protects the other writer's vault.
    const auto created = create_vault(*fixture.state, "Novo", session_password, test_instant(1'781'000'001));
    ASSERT_TRUE(created.has_value()) << created.error();
    EXPECT_EQ(read_text(core::backup_path_for(fixture.state->vault_path, core::from_time_point(test_instant(1'781'000'001)))),
              replacing)
        << "the file it replaced is kept as the backup";
    // Would be refused if the create had not recorded its own file as the known one.
    EXPECT_TRUE(save_vault(*fixture.state, *created, test_instant(1'781'000'002)).has_value());
}

// The vault's name is a link into a synced folder: unlocking reads through it, saving writes through it,
// and the link stays.
TEST(LinkedVaultFile, UnlockSaveAndUnlockAgainKeepTheLink) {
    core::testing::ScratchFolder dir;
    const auto target = dir.path() / "sincronizada" / "cofre.zvault";
    const auto sealed = core::seal_vault(named_vault("Sincronizado"), session_password);
    ASSERT_TRUE(sealed.has_value());
    ASSERT_TRUE(core::save_vault_file(target, *sealed).has_value());
    fs::create_directories(dir.path() / "data");
    // A relative link is resolved from the folder it is in, not from the working directory:
    // data/../sincronizada/cofre.zvault is the target above.
    fs::create_symlink("../sincronizada/cofre.zvault", dir.path() / "data" / "vault.zvault");
    const auto state = make_app_state(dir.path() / "data");

    ASSERT_TRUE(unlock_vault(*state, session_password).has_value());
    const core::Vault changed = named_vault("Sincronizado e alterado", 2);
    const auto saved = save_vault(*state, changed, test_instant());
    ASSERT_TRUE(saved.has_value()) << saved.error();
    // A rename onto the link's own name would put a regular file in its place and leave the synced
    // copy out of date. The link and the target are therefore both checked.
    EXPECT_TRUE(fs::is_symlink(state->vault_path));
    EXPECT_EQ(opened_with_password(target, session_password), changed);

    lock_vault(*state);
    const auto again = unlock_vault(*state, session_password);
    ASSERT_TRUE(again.has_value()) << again.error();
    EXPECT_EQ(again->view(), core::vault_to_json(changed));
    EXPECT_TRUE(fs::is_symlink(state->vault_path));
}

// A vault link that leads to no file says so when unlocking, instead of "no vault".
TEST(LinkedVaultFile, ADanglingOrLoopingLinkIsNamedWhenUnlocking) {
    core::testing::ScratchFolder dir;
    const auto state = make_app_state(dir.path() / "data");
    // The link can be made although its target does not exist. It points below the data folder,
    // and the message is expected to give that full path instead of the link's relative text.
    fs::create_symlink("sincronizada/cofre.zvault", state->vault_path);
    EXPECT_TRUE(vault_exists(*state)) << "the page shows the unlock, which says what is wrong";
    auto unlocked = unlock_vault(*state, session_password);
    ASSERT_FALSE(unlocked.has_value());
    EXPECT_EQ(unlocked.error(), "O cofre é um link simbólico para um arquivo que não existe: " +
                                    state->vault_path.string() + " leva a " +
                                    (state->vault_path.parent_path() / "sincronizada/cofre.zvault").string());

    // Removes the link itself, since a new one cannot be made under a name that is taken.
    fs::remove(state->vault_path);
    fs::create_symlink("outro.zvault", state->vault_path);
    // Closes the circle: vault.zvault leads to outro.zvault, which leads back to vault.zvault, so
    // following the links never reaches a file.
    fs::create_symlink("vault.zvault", state->vault_path.parent_path() / "outro.zvault");
    unlocked = unlock_vault(*state, session_password);
    ASSERT_FALSE(unlocked.has_value());
    EXPECT_EQ(unlocked.error(), "O cofre é um link simbólico que não leva a nenhum arquivo, porque os links formam um "
                                "ciclo: " + state->vault_path.string());

    // With the vault's name gone the plain answer returns. The second link stays, now leading
    // nowhere, and must not count as a vault.
    fs::remove(state->vault_path);
    EXPECT_FALSE(vault_exists(*state));
    EXPECT_EQ(unlock_vault(*state, session_password).error(), "Nenhum cofre encontrado no computador.");
}

}  // namespace
}  // namespace tarvek::backend

/*
 * Checks saving and loading of the vault file against real files in a scratch folder. A test
 * builds an envelope from a sample vault under a fixed key, saves it with a chosen second of the
 * clock, then looks at the bytes, modes, inode numbers and names on disk. That second decides the
 * backup's name, so repeating it or moving it on selects the backup case. Failures come from a
 * file size limit, from things put in the way and from killing a child in mid-save; after a failed
 * write or a kill the vault on disk must still open.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <string>

#include "core/atomic_file.h"
#include "core/base64.h"
#include "core/models/vault_json.h"
#include "core/crypto/aead.h"
#include "core/testing/sample_vault.h"
#include "core/testing/save_test_support.h"
#include "core/testing/scratch_folder.h"
#include "core/vault_file.h"
#include "core/testing/case_name.h"

namespace tarvek::core {
namespace {

using testing::at;
using testing::count_files;
using testing::read_text;
using testing::sample_vault;
using testing::ScratchFolder;
using testing::write_text;

// The same key each time, so a test can reopen what it sealed without deriving anything.
Key test_key() {
    std::array<std::uint8_t, key_size> bytes{};
    bytes.fill(0x5a);
    return Key::from_bytes(bytes);
}

// An envelope the way the backend's save builds one: the kept key and salt, a fresh nonce.
EncryptedVaultEnvelope envelope_of(const Key& key, const Vault& vault) {
    // Sixteen distinct bytes, so a salt that was cut, reordered or replaced would show in the
    // base64 text compared below.
    const std::array<std::uint8_t, vault_salt_size> salt{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    auto sealed = seal_vault_with_key(vault, key, salt);
    EXPECT_TRUE(sealed.has_value());
    EXPECT_EQ(sealed->salt, "AQIDBAUGBwgJCgsMDQ4PEA==");
    return std::move(sealed).value();
}

// The mask keeps the permission, set-id and sticky bits and drops the file type, so the result
// compares directly with 0600. The call follows links, so a linked name gives the target's mode.
// When stat fails the test is marked failed and the zeroed struct yields 0.
unsigned mode_of(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// The tail that error texts carry for a system error: code 27 gives " (os error 27)". Tests
// compare this tail where the words before it do not matter.
std::string os_error_suffix(int code) { return " (os error " + std::to_string(code) + ")"; }


// ---- names ----

struct BackupName {
    const char* name;
    // Plain strings rather than text checked as UTF-8, since one case holds bytes that are not
    // UTF-8.
    std::string path;
    std::string backup;
};

class BackupPathFor : public ::testing::TestWithParam<BackupName> {};

// The moment is fixed at second 12, which gives the 153012 in each expected name; only the path
// varies.
TEST_P(BackupPathFor, StemAndUtcSecond) { EXPECT_EQ(backup_path_for(GetParam().path, at(12)), GetParam().backup); }

// A path without a file name, or with a stem that is not UTF-8, falls back to the stem "vault".
// Otherwise only the last extension is dropped, so "data.x.zvault" keeps "data.x".
const BackupName backup_names[] = {
    {"VaultFile", "/d/vault.zvault", "/d/vault.backup_20261214_153012.bak"},
    {"OnlyTheLastExtensionGoes", "/d/data.x.zvault", "/d/data.x.backup_20261214_153012.bak"},
    {"NoExtension", "/d/cofre", "/d/cofre.backup_20261214_153012.bak"},
    {"NoFileName", "/d/", "/d/vault.backup_20261214_153012.bak"},
    {"StemNotUtf8", "/d/\xff\xfe.zvault", "/d/vault.backup_20261214_153012.bak"},
};
INSTANTIATE_TEST_SUITE_P(All, BackupPathFor, ::testing::ValuesIn(backup_names),
                         core::testing::case_name);

// ---- saving ----

class SaveVaultFile : public ::testing::Test {
protected:
    // Must stay declared before path_, whose initialiser reads it: members are initialised in the
    // order of declaration.
    ScratchFolder folder_;
    Key key_ = test_key();
    std::filesystem::path path_ = folder_ / "vault.zvault";
};

// Pins the format on disk byte for byte, then reads it back through both steps, loading and
// opening, so writer and reader cannot drift apart together unnoticed.
TEST_F(SaveVaultFile, WritesTheSixLineFileThatLoadsAndOpens) {
    const Vault vault = sample_vault("Cofre");
    const auto envelope = envelope_of(key_, vault);
    ASSERT_TRUE(save_vault_file(path_, envelope, at(12)).has_value());

    const std::string text = read_text(path_);
    // Field order, the two-space indent and the missing line break at the end are all part of the
    // expected text.
    EXPECT_EQ(text, "{\n  \"version\": 1,\n  \"salt\": \"" + envelope.salt + "\",\n  \"nonce\": \"" + envelope.nonce +
                        "\",\n  \"ciphertext\": \"" + envelope.ciphertext + "\"\n}");
    const std::size_t plaintext_size = vault_to_json(vault).size();
    // The 107 is everything but the ciphertext, with a salt of 24 characters and a nonce of 16.
    // Sealing adds 16 bytes to the plaintext, and the 2 rounds up to whole base64 groups: a
    // plaintext of 100 bytes gives 118 / 3 = 39 groups, 156 characters, and a file of 263 bytes.
    EXPECT_EQ(text.size(), 107 + 4 * ((plaintext_size + 16 + 2) / 3));
    EXPECT_EQ(mode_of(path_), 0600u);
    EXPECT_EQ(count_files(folder_.path()), 1u) << "no backup and no temporary on the first save";

    const auto loaded = load_vault_file(path_);
    ASSERT_TRUE(loaded.has_value()) << core_error_text(loaded.error());
    EXPECT_EQ(*loaded, envelope);
    EXPECT_EQ(*open_vault_with_key(*loaded, key_), vault);
}

// Four saves in seconds 11, 12, 12 and 13. The first has nothing to back up, the second and fourth
// each add a backup, and the third finds its second's name taken and adds none.
TEST_F(SaveVaultFile, OneBackupPerSecondNeverReplaced) {
    const auto first = envelope_of(key_, sample_vault("um"));
    const auto second = envelope_of(key_, sample_vault("dois"));
    const auto third = envelope_of(key_, sample_vault("três"));
    const auto backup = folder_ / "vault.backup_20261214_153012.bak";

    ASSERT_TRUE(save_vault_file(path_, first, at(11)).has_value());
    const std::string first_text = read_text(path_);
    ASSERT_TRUE(save_vault_file(path_, second, at(12)).has_value());
    EXPECT_EQ(read_text(backup), first_text);
    EXPECT_EQ(mode_of(backup), 0600u);
    EXPECT_EQ(count_files(folder_.path()), 2u);

    // The vault replaced here, "dois", is kept nowhere: the name for second 12 already belongs to
    // "um", and without a required backup the save goes on.
    ASSERT_TRUE(save_vault_file(path_, third, at(12)).has_value());
    EXPECT_EQ(read_text(backup), first_text) << "the second's backup is the file as it stood before its first save";
    EXPECT_EQ(count_files(folder_.path()), 2u);

    // A new second has a free name, so "três" is backed up: the vault and two backups make three
    // files.
    ASSERT_TRUE(save_vault_file(path_, first, at(13)).has_value());
    EXPECT_EQ(count_files(folder_.path()), 3u);
    EXPECT_EQ(*load_vault_file(path_), first);
}

// Walks through three outcomes of a backup name or copy that cannot be had: skipped under
// best_effort, moved to the next free name under required, and refused under required when the
// copy itself fails.
TEST_F(SaveVaultFile, BackupThatCannotBeMadeIsSkippedOrRefusedAsTheRuleSays) {
    ASSERT_TRUE(save_vault_file(path_, envelope_of(key_, sample_vault("um", 200)), at(11)).has_value());
    // A folder where the backup of second 12 belongs: that name cannot be had.
    std::filesystem::create_directory(backup_path_for(path_, at(12)));

    const auto second = envelope_of(key_, sample_vault("dois", 200));
    ASSERT_TRUE(save_vault_file(path_, second, at(12), BackupRule::best_effort).has_value());
    EXPECT_EQ(*load_vault_file(path_), second);
    EXPECT_TRUE(std::filesystem::is_empty(backup_path_for(path_, at(12))));
    // The two entries counted are the vault and the folder standing at the backup's name.
    EXPECT_EQ(count_files(folder_.path()), 2u) << "no backup, and the file replaced is gone";

    // Required: the second's next free name.
    const std::string before = read_text(path_);
    ASSERT_TRUE(save_vault_file(path_, envelope_of(key_, sample_vault("três")), at(12), BackupRule::required).has_value());
    EXPECT_EQ(read_text(folder_ / "vault.backup_20261214_153012_2.bak"), before);

    // A file open to others is backed up by a copy; a copy that cannot be written (the file size limit
    // stops it, the small new file fits) refuses the save.
    ASSERT_TRUE(save_vault_file(path_, envelope_of(key_, sample_vault("quatro", 200)), at(13)).has_value());
    // The wider mode is what sends the next save down the copying path; a private file would get a
    // second name, which writes no data and so would not meet the size limit.
    ASSERT_EQ(::chmod(path_.c_str(), 0644), 0);
    const std::string big = read_text(path_);
    // Over twice the limit of 8192 set below, so the copy is certain to be cut short.
    ASSERT_GT(big.size(), 16384u);
    const auto names_before = count_files(folder_.path());
    // The new vault has few items and fits under the limit, so the copy is the only write that can
    // fail. The error must then be backup_failed with the system's reason after it, not a plain io
    // error.
    EXPECT_TRUE(testing::holds_under_file_size_limit(8192, [&] {
        const auto refused = save_vault_file(path_, envelope_of(key_, sample_vault("cinco")), at(14), BackupRule::required);
        return !refused.has_value() && refused.error().kind == CoreErrorKind::backup_failed &&
               core_error_text(refused.error()) ==
                   "Não foi possível criar a cópia de segurança do cofre existente; ele não foi substituído. "
                   "Erro de I/O de arquivo: File too large" + os_error_suffix(EFBIG);
    })) << "the refusal did not carry the failed copy";
    EXPECT_EQ(read_text(path_), big);
    EXPECT_EQ(count_files(folder_.path()), names_before) << "no staged name or partial copy left";
}

// With two dots in the name, both the temporary and the backup must keep "data.x". A file already
// standing at data.x.tmp belongs to someone else, so the save has to stage under another name.
TEST_F(SaveVaultFile, NamesFollowTheStemOfTheFileName) {
    const auto path = folder_ / "data.x.zvault";
    write_text(folder_ / "data.x.tmp", "another writer's staged file");
    ASSERT_TRUE(save_vault_file(path, envelope_of(key_, sample_vault("a")), at(1)).has_value());
    EXPECT_EQ(read_text(folder_ / "data.x.tmp"), "another writer's staged file") << "never reused or written";
    ASSERT_TRUE(save_vault_file(path, envelope_of(key_, sample_vault("b")), at(2)).has_value());
    EXPECT_TRUE(std::filesystem::exists(folder_ / "data.x.backup_20261214_153002.bak"));
}

// Two levels are missing, and each must come out as 0700: setting the mode on the last folder
// alone would leave "novo" open.
TEST_F(SaveVaultFile, MissingFoldersAreCreatedPrivate) {
    const auto path = folder_ / "novo" / "dados" / "vault.zvault";
    ASSERT_TRUE(save_vault_file(path, envelope_of(key_, sample_vault("a")), at(1)).has_value());
    EXPECT_EQ(mode_of(folder_ / "novo"), 0700u);
    EXPECT_EQ(mode_of(folder_ / "novo" / "dados"), 0700u);
    EXPECT_EQ(mode_of(path), 0600u);
}

// One way to make a save impossible: `prepare` sets up the scratch folder, `relative_path` is then
// saved to, and `os_code` is the errno expected at the end of the error text.
struct UnwritableTarget {
    const char* name;
    void (*prepare)(const std::filesystem::path& folder);
    const char* relative_path;
    int os_code;
};

// WithParamInterface only adds GetParam. TestWithParam would bring in a second Test base beside
// the one SaveVaultFile already has.
class SaveVaultFileUnwritable : public SaveVaultFile, public ::testing::WithParamInterface<UnwritableTarget> {};

// Each case must give the io kind, the system's number at the end of the text, and no file at the
// temporary name, so a save that fails late also has to clean up.
TEST_P(SaveVaultFileUnwritable, GivesIoWithTheSystemErrorAndLeavesNoTemporary) {
    GetParam().prepare(folder_.path());
    const auto path = folder_ / GetParam().relative_path;
    const auto result = save_vault_file(path, envelope_of(key_, sample_vault("a")), at(1));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, CoreErrorKind::io);
    const std::string text = core_error_text(result.error());
    EXPECT_TRUE(text.starts_with("Erro de I/O de arquivo: ")) << text;
    EXPECT_TRUE(text.ends_with(os_error_suffix(GetParam().os_code))) << text;
    EXPECT_FALSE(std::filesystem::exists(temporary_path_for(path)));
}

// In the first case the vault's own name is a folder, so a file cannot take its place. In the
// second the path runs through a regular file, so the folder to write in cannot exist.
const UnwritableTarget unwritable_targets[] = {
    {"FolderWhereTheFileBelongs",
     [](const std::filesystem::path& folder) {
         std::filesystem::create_directories(folder / "vault.zvault" / "inside");
     },
     "vault.zvault", EISDIR},
    {"FileWhereAFolderBelongs", [](const std::filesystem::path& folder) { write_text(folder / "plain", "x"); },
     "plain/vault.zvault", ENOTDIR},
};
INSTANTIATE_TEST_SUITE_P(All, SaveVaultFileUnwritable, ::testing::ValuesIn(unwritable_targets),
                         core::testing::case_name);

// The write stops part-way at the file size limit (EFBIG once SIGXFSZ is ignored). Runs in a child so the
// limit stays out of the test program.
TEST_F(SaveVaultFile, WriteFailingPartWayKeepsTheOldVault) {
    // One item keeps this vault under the limit set below, while 200 items go past it.
    const Vault old_vault = sample_vault("antigo", 1);
    ASSERT_TRUE(save_vault_file(path_, envelope_of(key_, old_vault), at(1)).has_value());
    const auto big = envelope_of(key_, sample_vault("grande", 200));
    // Confirms that the old file fits under the limit, so the failure seen can only come from
    // writing the big one.
    ASSERT_LT(read_text(path_).size(), 8192u);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit status alone, as a failed expectation in its memory would
    // not reach the parent. It leaves by _exit, which runs no destructors or exit handlers, so it
    // cannot tear down the fixture the parent still uses.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // The hard limit is lowered along with the soft one, and an ordinary process cannot raise
        // it again, which is why this happens in a child.
        const rlimit limit{8192, 8192};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const auto result = save_vault_file(path_, big, at(2));
        const bool as_expected = !result.has_value() && core_error_text(result.error()).ends_with(os_error_suffix(EFBIG));
        ::_exit(as_expected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal, as SIGXFSZ would do if it were not ignored, stops the test here
    // instead of passing for an exit status.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save did not report the EFBIG failure";
    EXPECT_EQ(*open_vault_with_key(*load_vault_file(path_), key_), old_vault);
    EXPECT_FALSE(std::filesystem::exists(temporary_path_for(path_)));
}

// ---- backups by a second name ----

struct stat stat_of(const std::filesystem::path& path) {
    // The word `struct` is needed: the function of the same name hides the type.
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info;
}

// Every name in the folder with its bytes and its count of names.
std::map<std::string, std::pair<std::string, std::uintmax_t>> folder_state(const std::filesystem::path& folder) {
    // Sorted by name, so two states compare equal whatever order the folder is read in. The count
    // of names is included because a leftover second name changes no bytes.
    std::map<std::string, std::pair<std::string, std::uintmax_t>> state;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        state[entry.path().filename().string()] = {read_text(entry.path()), std::filesystem::hard_link_count(entry.path())};
    return state;
}

// A save that fails (the file size limit, in the second of the last save, whose backup exists) leaves every
// file as it was, the earlier backup included, and the vault with one name; the next save goes through.
TEST_F(SaveVaultFile, AFailedSaveChangesNoFile) {
    // Sets up second 12 with its backup already made: the vault holds "dois" and the backup "um".
    ASSERT_TRUE(save_vault_file(path_, envelope_of(key_, sample_vault("um", 1)), at(11)).has_value());
    ASSERT_TRUE(save_vault_file(path_, envelope_of(key_, sample_vault("dois", 1)), at(12)).has_value());
    const auto before = folder_state(folder_.path());
    ASSERT_EQ(before.size(), 2u);
    const auto big = envelope_of(key_, sample_vault("grande", 200));
    // In second 12 the backup's name is taken; in second 13 it is free, so a save that made the
    // backup first would leave a new name behind after failing.
    for (const unsigned second : {12u, 13u}) {
        EXPECT_TRUE(testing::holds_under_file_size_limit(8192, [&] {
            const auto result = save_vault_file(path_, big, at(second));
            return !result.has_value() && core_error_text(result.error()).ends_with(os_error_suffix(EFBIG));
        })) << "second " << second;
        EXPECT_EQ(folder_state(folder_.path()), before) << "second " << second;
        // A count of 2 would mean the failed save left the vault tied to a staged or backup name.
        EXPECT_EQ(stat_of(path_).st_nlink, 1u);
    }
    // Second 13 again, the one that just failed: the failure must not have used it up or blocked
    // it.
    ASSERT_TRUE(save_vault_file(path_, big, at(13)).has_value()) << "without the limit it goes through";
    EXPECT_EQ(*load_vault_file(path_), big);
    EXPECT_EQ(stat_of(path_).st_nlink, 1u);
}

// Creating a vault over one saved within the same second keeps that file too, under the second's next name.
TEST_F(SaveVaultFile, ARequiredBackupTakesTheSecondsNextFreeName) {
    ASSERT_TRUE(save_vault_file(path_, envelope_of(key_, sample_vault("um")), at(11)).has_value());
    ASSERT_TRUE(save_vault_file(path_, envelope_of(key_, sample_vault("dois")), at(12)).has_value());
    // Read before the third save, as both files are at risk in it: the backup holds "um" and the
    // vault "dois".
    const std::string first_backup = read_text(backup_path_for(path_, at(12)));
    const std::string replaced = read_text(path_);
    ASSERT_TRUE(save_vault_file(path_, envelope_of(key_, sample_vault("novo")), at(12), BackupRule::required).has_value());
    EXPECT_EQ(read_text(backup_path_for(path_, at(12))), first_backup);
    // The file replaced goes to the name with _2, and the earlier backup keeps its own, so neither
    // old vault is lost.
    EXPECT_EQ(read_text(folder_ / "vault.backup_20261214_153012_2.bak"), replaced);
    EXPECT_EQ(count_files(folder_.path()), 3u);
}

// Tells a second name from a copy by the inode number, since the bytes would be the same either
// way.
TEST_F(SaveVaultFile, TheBackupIsTheOldFileUnderASecondNameAndCostsNoCopy) {
    ASSERT_TRUE(save_vault_file(path_, envelope_of(key_, sample_vault("um")), at(11)).has_value());
    // Taken before the save, because afterwards path_ leads to a different file.
    const struct stat old_file = stat_of(path_);
    const std::string old_text = read_text(path_);
    ASSERT_TRUE(save_vault_file(path_, envelope_of(key_, sample_vault("dois")), at(12)).has_value());

    const auto backup = backup_path_for(path_, at(12));
    EXPECT_EQ(stat_of(backup).st_ino, old_file.st_ino) << "the old file itself, not a copy";
    // The old file had two names for a while; putting the new vault in place took one away, so the
    // backup's is the last.
    EXPECT_EQ(stat_of(backup).st_nlink, 1u);
    EXPECT_EQ(stat_of(path_).st_nlink, 1u) << "the new vault file shares its content with no other name";
    EXPECT_EQ(read_text(backup), old_text);
    EXPECT_EQ(mode_of(backup), 0600u);

    // Within the same second the backup stays the first one's; the file replaced goes.
    ASSERT_TRUE(save_vault_file(path_, envelope_of(key_, sample_vault("três")), at(12)).has_value());
    EXPECT_EQ(read_text(backup), old_text);
    // With no backup to make, any second name given to the new or old file on the way must be gone
    // again.
    EXPECT_EQ(stat_of(path_).st_nlink, 1u);
    EXPECT_EQ(count_files(folder_.path()), 2u) << "no staged name is left behind";
}

// Mode belongs to the file and not to the name, so a second name would leave the backup readable
// by others. The save therefore writes a copy with mode 0600 and lets the old file go.
TEST_F(SaveVaultFile, AVaultFileOpenToOthersIsBackedUpByAPrivateCopy) {
    ASSERT_TRUE(save_vault_file(path_, envelope_of(key_, sample_vault("um")), at(11)).has_value());
    ASSERT_EQ(::chmod(path_.c_str(), 0644), 0);
    const std::string old_text = read_text(path_);
    ASSERT_TRUE(save_vault_file(path_, envelope_of(key_, sample_vault("dois")), at(12)).has_value());

    const auto backup = backup_path_for(path_, at(12));
    EXPECT_EQ(read_text(backup), old_text);
    EXPECT_EQ(mode_of(backup), 0600u) << "a second name would have kept the file's mode 0644";
    // A count of 1 shows that the copy stands alone, not linked to a staged name.
    EXPECT_EQ(stat_of(backup).st_nlink, 1u);
}

// ---- a linked vault ----

// How the vault's name leads to the file in a synced folder.
enum class LinkKind { absolute, relative, chained };

// The kind picks how the links are laid; the name becomes the suffix of the test's name.
struct LinkedVault {
    const char* name;
    LinkKind kind;
};

class SaveVaultFileThroughALink : public SaveVaultFile, public ::testing::WithParamInterface<LinkedVault> {};

// Replacing by rename at the link's own name would swap the link for a regular file and leave the
// synced one stale. The save has to follow the link, write beside the target and rename there,
// while the backup stays in the folder of the name it was given.
TEST_P(SaveVaultFileThroughALink, ReplacesTheLinksTargetAndKeepsTheLink) {
    const auto synced = folder_ / "sincronizada";
    std::filesystem::create_directory(synced);
    const auto target = synced / "cofre.zvault";
    // Saved under the target's own name first, so the save through the link has an old file to
    // back up. This one makes no backup.
    ASSERT_TRUE(save_vault_file(target, envelope_of(key_, sample_vault("um")), at(11)).has_value());
    const std::string old_text = read_text(target);
    std::filesystem::create_directory(folder_ / "dados");
    const auto link = folder_ / "dados" / "vault.zvault";
    switch (GetParam().kind) {
        case LinkKind::absolute: std::filesystem::create_symlink(target, link); break;
        // The text of a relative link counts from the folder holding the link:
        // dados/../sincronizada/cofre.zvault.
        case LinkKind::relative: std::filesystem::create_symlink("../sincronizada/cofre.zvault", link); break;
        case LinkKind::chained:
            // Each relative link is read from its own folder.
            std::filesystem::create_symlink("cofre.zvault", synced / "elo.zvault");
            // Two steps: dados/vault.zvault leads to sincronizada/elo.zvault, and that to
            // cofre.zvault. Reading the second link from dados would end at dados/cofre.zvault,
            // which does not exist.
            std::filesystem::create_symlink("../sincronizada/elo.zvault", link);
            break;
    }

    const Vault saved = sample_vault("dois");
    ASSERT_TRUE(save_vault_file(link, envelope_of(key_, saved), at(12)).has_value());
    // is_symlink looks at the name itself without following it, so a regular file put there would
    // be noticed.
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link stays a link";
    EXPECT_EQ(*open_vault_with_key(*load_vault_file(target), key_), saved);
    EXPECT_EQ(mode_of(target), 0600u);
    // Named after the link, "vault", and not after the target, "cofre".
    EXPECT_EQ(read_text(folder_ / "dados" / "vault.backup_20261214_153012.bak"), old_text)
        << "the backup stands beside the vault's name";
    // The chained case has the middle link in this folder too, hence 2 instead of 1.
    EXPECT_EQ(count_files(synced), GetParam().kind == LinkKind::chained ? 2u : 1u)
        << "no temporary is left beside the target";
}

const LinkedVault linked_vaults[] = {
    {"Absolute", LinkKind::absolute},
    {"Relative", LinkKind::relative},
    {"Chained", LinkKind::chained},
};
INSTANTIATE_TEST_SUITE_P(All, SaveVaultFileThroughALink, ::testing::ValuesIn(linked_vaults),
                         core::testing::case_name);

// The target's folder exists but the file does not, so the path counts as missing when links are
// followed. The save must create the target and not put a file in the link's place.
TEST_F(SaveVaultFile, ALinkWhoseFileIsGoneGetsItsFileWrittenAgain) {
    std::filesystem::create_directory(folder_ / "sincronizada");
    std::filesystem::create_symlink("sincronizada/cofre.zvault", path_);
    const Vault saved = sample_vault("um");
    ASSERT_TRUE(save_vault_file(path_, envelope_of(key_, saved), at(11)).has_value());
    EXPECT_TRUE(std::filesystem::is_symlink(path_));
    EXPECT_EQ(*open_vault_with_key(*load_vault_file(folder_ / "sincronizada" / "cofre.zvault"), key_), saved);
}

// Each link names the other, so following them never ends. The save must give up with ELOOP, and
// the two entries counted are the links themselves.
TEST_F(SaveVaultFile, ALoopOfLinksGivesTheSystemErrorAndWritesNothing) {
    std::filesystem::create_symlink("outro.zvault", path_);
    std::filesystem::create_symlink("vault.zvault", folder_ / "outro.zvault");
    const auto result = save_vault_file(path_, envelope_of(key_, sample_vault("um")), at(11));
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(core_error_text(result.error()).ends_with(os_error_suffix(ELOOP))) << core_error_text(result.error());
    EXPECT_EQ(count_files(folder_.path()), 2u);
}

// ---- what stands at the temporary name ----

enum class Blocker { directory, fifo };

// What is put at the temporary name before the save under test.
struct BlockedTemporary {
    const char* name;
    Blocker blocker;
};

// Compares the folder's names before and after a save, so a fresh temporary is noticed whatever
// name the save chose for it.
class SaveVaultFileBlockedTemporary : public SaveVaultFile, public ::testing::WithParamInterface<BlockedTemporary> {
protected:
    // The vault's folder as it stands: every name but the vault's and its backups'.
    std::set<std::string> other_names() {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
            const std::string name = entry.path().filename().string();
            // The vault and its backups are left out because a save may rightly add those.
            if (name != "vault.zvault" && !name.starts_with("vault.backup_")) names.insert(name);
        }
        return names;
    }
    // Checks one direction only: a new name fails, while a name that has gone is accepted, so the
    // save may clear away what blocked it.
    void expect_nothing_new(const std::set<std::string>& before) {
        for (const auto& name : other_names()) EXPECT_TRUE(before.contains(name)) << name << " was left behind";
    }
    void block() {
        const auto temporary = temporary_path_for(path_);
        if (GetParam().blocker == Blocker::directory) {
            // A folder inside makes the blocker non-empty, so removing the name alone cannot clear
            // it.
            std::filesystem::create_directories(temporary / "dentro");
        } else {
            // Opening a fifo for writing waits for a reader, so a save that simply opened what
            // stands there would hang.
            ASSERT_EQ(::mkfifo(temporary.c_str(), 0600), 0);
        }
    }
};

// Something in the way of the temporary name must not stop the save, lose the vault or add
// clutter.
TEST_P(SaveVaultFileBlockedTemporary, TheSaveSucceedsAndLeavesNothingNew) {
    ASSERT_TRUE(save_vault_file(path_, envelope_of(key_, sample_vault("um")), at(11)).has_value());
    block();
    // Taken after block(), so the blocker itself counts as already there.
    const auto before = other_names();
    const Vault saved = sample_vault("dois");
    ASSERT_TRUE(save_vault_file(path_, envelope_of(key_, saved), at(12)).has_value());
    EXPECT_EQ(*open_vault_with_key(*load_vault_file(path_), key_), saved);
    // The mode must be that of a private new file, whatever stood at the temporary name.
    EXPECT_EQ(mode_of(path_), 0600u);
    expect_nothing_new(before);
}

// A directory keeps its name, so the save writes a fresh one; when that write fails, it goes too.
TEST_P(SaveVaultFileBlockedTemporary, AFailedWriteLeavesNothingNewEither) {
    // Small enough to be written in full; the limit is meant for the big vault that follows.
    const Vault old_vault = sample_vault("antigo", 1);
    ASSERT_TRUE(save_vault_file(path_, envelope_of(key_, old_vault), at(1)).has_value());
    block();
    const auto before = other_names();
    const auto big = envelope_of(key_, sample_vault("grande", 200));
    // Here the temporary name is blocked and the write is cut short as well, so the clean-up has
    // to remove the name really used, not the usual one.
    EXPECT_TRUE(testing::holds_under_file_size_limit(8192, [&] {
        const auto result = save_vault_file(path_, big, at(2));
        return !result.has_value() && core_error_text(result.error()).ends_with(os_error_suffix(EFBIG));
    })) << "the save did not report the EFBIG failure";
    EXPECT_EQ(*open_vault_with_key(*load_vault_file(path_), key_), old_vault);
    expect_nothing_new(before);
}

const BlockedTemporary blocked_temporaries[] = {
    {"Directory", Blocker::directory},
    {"Fifo", Blocker::fifo},
};
INSTANTIATE_TEST_SUITE_P(All, SaveVaultFileBlockedTemporary, ::testing::ValuesIn(blocked_temporaries),
                         core::testing::case_name);

// A random number of `bits` bits, spreading the kill moments.
std::uint32_t random_bits(unsigned bits) {
    std::uint32_t value = 0;
    random_bytes(std::span(reinterpret_cast<std::uint8_t*>(&value), sizeof value));
    // Keeps the top bits, giving 0 up to 2^bits - 1: 2 bits give 0 to 3, and 21 bits up to
    // 2,097,151. `bits` must be from 1 to 32, as a shift by 32 is undefined.
    return value >> (32 - bits);
}

// The number in the vault's name tells which save produced the file found on disk.
std::string generation_name(std::uint32_t n) { return "geração " + std::to_string(n); }

// A child saves the vault in a loop, telling the parent after each completed save; the parent kills it
// with SIGKILL at a random moment. Each time the file must open and hold the last reported generation or
// the one after it (renamed but not yet reported), never a torn or missing file.
TEST_F(SaveVaultFile, SigkillAtRandomMomentsLeavesTheLastOrPreviousVault) {
    const DateTime now = at(30);  // one backup name, so the folder does not fill up
    ASSERT_TRUE(save_vault_file(path_, envelope_of(key_, sample_vault(generation_name(0), 20)), now).has_value());
    // The generation known to be on disk, carried from one round to the next.
    std::uint32_t current = 0;

    constexpr int rounds = 100;
    for (int round = 0; round < rounds; ++round) {
        int pipe_fds[2];
        ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
        // Numbers go on across rounds, so a file left from an earlier round cannot pass for a
        // newer save.
        const std::uint32_t first = current + 1;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipe_fds[0]);
            // Never ends by itself: the child leaves by the kill, or with status 2 for a failed
            // save and 3 for a failed report.
            for (std::uint32_t n = first;; ++n) {
                if (!save_vault_file(path_, envelope_of(key_, sample_vault(generation_name(n), 20)), now)) ::_exit(2);
                // Sent only after the save has returned, so the pipe is never ahead of the disk.
                // Four bytes go into a pipe in one piece, so the kill cannot leave half a number.
                if (::write(pipe_fds[1], &n, sizeof n) != sizeof n) ::_exit(3);
            }
        }
        ::close(pipe_fds[1]);

        // Wait for 0 to 3 completed saves, then let the child run a random stretch into the next one.
        std::uint32_t reported = current;
        // Between 0 and 3; with 0 the kill may come before the child has saved anything, and
        // `reported` stays at `current`.
        const std::uint32_t wait_for = random_bits(2);
        // Blocks until the next report. If the child has ended, read returns 0 instead of 4 and
        // the test stops here.
        for (std::uint32_t i = 0; i < wait_for; ++i) ASSERT_EQ(::read(pipe_fds[0], &reported, sizeof reported), 4);
        // A busy wait of random length. The empty asm statement keeps the compiler from removing
        // the loop.
        for (std::uint32_t spin = random_bits(21); spin > 0; --spin) asm volatile("");
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        // Waiting comes before reading the rest of the pipe: once the child is gone it can add no
        // further number, and its end of the pipe is closed.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child that left with status 2 or 3 was not killed, so a failed save shows up here.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own with status " << status;
        // Drains reports sent after the last one read; the final one wins. The loop ends when read
        // returns 0, which needs the parent's own writing end closed as well.
        std::uint32_t n = 0;
        while (::read(pipe_fds[0], &n, sizeof n) == sizeof n) reported = n;
        ::close(pipe_fds[0]);

        const auto envelope = load_vault_file(path_);
        ASSERT_TRUE(envelope.has_value()) << "round " << round << ": " << core_error_text(envelope.error());
        const auto vault = open_vault_with_key(*envelope, key_);
        ASSERT_TRUE(vault.has_value()) << "round " << round << ": " << core_error_text(vault.error());
        // If 7 was the last report, the file may hold 7, or 8 when the kill came between the
        // rename and the report. Anything else means a save was lost or reported too early.
        if (vault->name == generation_name(reported)) {
            current = reported;
        } else if (vault->name == generation_name(reported + 1)) {
            // The unreported save did reach the disk, so the next round must count on from it.
            current = reported + 1;
        } else {
            FAIL() << "round " << round << ": found " << vault->name << " after generation " << reported;
        }
    }
}

// As above, each child's saves in seconds of their own (every save a backup) or all in one (none after
// the first): after every kill the vault has one name, shares its file with no backup, and opens.
TEST_F(SaveVaultFile, SigkillAtRandomMomentsNeverLeavesTheVaultASecondName) {
    ASSERT_TRUE(save_vault_file(path_, envelope_of(key_, sample_vault(generation_name(0), 20)), at(0)).has_value());
    constexpr int rounds = 60;
    for (int round = 0; round < rounds; ++round) {
        int pipe_fds[2];
        ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipe_fds[0]);
            for (std::uint32_t n = 1;; ++n) {
                // Even rounds stay in second 30; odd ones step on with n, so n = 1 gives second 1
                // and n = 60 second 0. That bounds the backup names at 60 however long a child
                // runs.
                const DateTime now = round % 2 == 0 ? at(30) : at(n % 60);
                if (!save_vault_file(path_, envelope_of(key_, sample_vault(generation_name(n), 20)), now)) ::_exit(2);
                if (::write(pipe_fds[1], &n, sizeof n) != sizeof n) ::_exit(3);
            }
        }
        ::close(pipe_fds[1]);
        // Read only to pace the kill. The generations are not compared here, so each child can
        // start again at 1 and the pipe is not drained.
        std::uint32_t n = 0;
        for (std::uint32_t i = random_bits(2); i > 0; --i) ASSERT_EQ(::read(pipe_fds[0], &n, sizeof n), 4);
        for (std::uint32_t spin = random_bits(21); spin > 0; --spin) asm volatile("");
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own with status " << status;
        ::close(pipe_fds[0]);

        const struct stat vault = stat_of(path_);
        // Counts names anywhere on the file system, not just in this folder.
        EXPECT_EQ(vault.st_nlink, 1u) << "round " << round;
        // Goes through the folder as well, so that a failure names the file sharing the vault's
        // inode. Inode numbers can be compared because the files lie in one folder.
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
            if (entry.path() == path_) continue;
            EXPECT_NE(stat_of(entry.path()).st_ino, vault.st_ino) << "round " << round << ": " << entry.path();
        }
        const auto envelope = load_vault_file(path_);
        ASSERT_TRUE(envelope.has_value()) << "round " << round << ": " << core_error_text(envelope.error());
        ASSERT_TRUE(open_vault_with_key(*envelope, key_).has_value()) << "round " << round;
    }
}

// ---- loading ----

TEST(LoadVaultFile, MissingFileNamesThePath) {
    // A missing file gets a text of its own with the path, in place of the system's error number.
    ScratchFolder folder;
    const auto path = folder / "nada.zvault";
    const auto result = load_vault_file(path);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(core_error_text(result.error()), "Erro de I/O de arquivo: Arquivo de cofre não encontrado: " + path.string());
}

// The byte 0xff cannot occur in UTF-8. It must appear in the message as U+FFFD, whose UTF-8 bytes
// are ef bf bd, so the text stays valid. The file does not exist, which is what brings the path
// into the message.
TEST(LoadVaultFile, PathThatIsNotUtf8IsShownWithReplacementCharacters) {
    ScratchFolder folder;
    const auto result = load_vault_file(folder / "cofre\xff.zvault");
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(core_error_text(result.error()).ends_with("cofre\xef\xbf\xbd.zvault")) << core_error_text(result.error());
}

// A folder exists, so it must not be reported as a missing file; the system's EISDIR comes
// through.
TEST(LoadVaultFile, FolderInsteadOfFileGivesTheSystemError) {
    ScratchFolder folder;
    const auto result = load_vault_file(folder.path());
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(core_error_text(result.error()).ends_with(os_error_suffix(EISDIR))) << core_error_text(result.error());
}

// A file's content and the parser's message for it, without the common prefix that the test puts
// in front.
struct FileText {
    const char* name;
    std::string text;
    std::string error;  // empty: loads
};

class LoadVaultFileText : public ::testing::TestWithParam<FileText> {};

TEST_P(LoadVaultFileText, LoadsOrGivesTheSerializationError) {
    ScratchFolder folder;
    write_text(folder / "vault.zvault", GetParam().text);
    const auto result = load_vault_file(folder / "vault.zvault");
    if (GetParam().error.empty()) {
        ASSERT_TRUE(result.has_value()) << core_error_text(result.error());
        // The salt is the same in the cases that load, so this shows that the fields were really
        // read.
        EXPECT_EQ(result->salt, "AAAAAAAAAAAAAAAAAAAAAA==");
    } else {
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(core_error_text(result.error()), "Erro de serialização/deserialização: " + GetParam().error);
    }
}

// Must stay above file_texts, which is built from it: within a file, such objects are initialised
// in the order they are defined.
const std::string envelope_text = R"({"version":1,"salt":"AAAAAAAAAAAAAAAAAAAAAA==","nonce":"AAAAAAAAAAAAAAAA","ciphertext":""})";

const FileText file_texts[] = {
    {"PrettyForm", "{\n  \"version\": 1,\n  \"salt\": \"AAAAAAAAAAAAAAAAAAAAAA==\",\n  \"nonce\": \"\",\n  \"ciphertext\": \"\"\n}", ""},
    {"FollowedByBlanksAndLineBreaks", envelope_text + " \t\r\n\n", ""},
    {"FollowedByAnotherCharacter", envelope_text + "\nx", "trailing characters at line 2 column 1"},
    {"Empty", "", "EOF while parsing a value at line 1 column 0"},
    {"ByteOrderMark", "\xef\xbb\xbf" + envelope_text, "expected value at line 1 column 1"},
};
INSTANTIATE_TEST_SUITE_P(All, LoadVaultFileText, ::testing::ValuesIn(file_texts),
                         core::testing::case_name);

}  // namespace
}  // namespace tarvek::core

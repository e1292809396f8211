/*
 * Checks the atomic writer against a real scratch folder: the names it stages under, the modes it
 * creates, and what remains after success and failure. Tables of cases drive the name functions
 * and the tests with something planted at a name; the fixtures hold a scratch folder and the paths
 * in it. Several tests count the folder's entries at the end, which shows a staged file left
 * behind even though its random name is unknown. System errors are recognised by the number at the
 * end of the error text or by os_code.
 */
#include "core/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string>

#include "core/testing/case_name.h"
#include "core/testing/scratch_folder.h"

namespace tarvek::core {
namespace {

using testing::read_text;
using testing::ScratchFolder;
using testing::write_text;

// lstat reports the entry itself rather than a link's target; the mask drops the file type and
// keeps the permission bits, so a private file gives 0600.
unsigned mode_of(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// The error text is matched by this ending alone, so its wording may change; ENOTDIR, 20 on Linux,
// gives " (os error 20)".
std::string os_error_suffix(int code) { return " (os error " + std::to_string(code) + ")"; }

struct TemporaryName {
    const char* name;
    const char* path;
    const char* temporary;
};

class TemporaryPathFor : public ::testing::TestWithParam<TemporaryName> {};

TEST_P(TemporaryPathFor, ReplacesOrAddsTheExtension) {
    EXPECT_EQ(temporary_path_for(GetParam().path), GetParam().temporary);
}

const TemporaryName temporary_names[] = {
    {"VaultFile", "/data/vault.zvault", "/data/vault.tmp"},
    {"OnlyTheLastExtension", "/data/data.x.zvault", "/data/data.x.tmp"},
    {"NoExtension", "/data/vault", "/data/vault.tmp"},
    {"SlotFile", "biometric_slot.json", "biometric_slot.tmp"},
    {"AlreadyTmpIsNotItsOwnTemporary", "/data/notes.tmp", "/data/notes.tmp.tmp"},
};
INSTANTIATE_TEST_SUITE_P(All, TemporaryPathFor, ::testing::ValuesIn(temporary_names),
                         core::testing::case_name);

class WriteFileAtomically : public ::testing::Test {
protected:
    // folder_ must stay declared before the paths, whose initialisers use it.
    ScratchFolder folder_;
    std::filesystem::path target_ = folder_ / "vault.zvault";
    std::filesystem::path temporary_ = folder_ / "vault.tmp";
};

TEST_F(WriteFileAtomically, CreatesTheFilePrivateAndLeavesNoTemporary) {
    ASSERT_TRUE(write_file_atomically(target_, "first").has_value());
    EXPECT_EQ(read_text(target_), "first");
    EXPECT_EQ(mode_of(target_), 0600u);
    EXPECT_FALSE(std::filesystem::exists(temporary_));
}

// Another writer's file staged at the usual temporary name is never opened: it stays byte for byte.
TEST_F(WriteFileAtomically, AFileAtTheTemporaryNameIsLeftAsItIs) {
    write_text(target_, "old");
    write_text(temporary_, "another writer's staged file");
    ::chmod(temporary_.c_str(), 0644);
    ASSERT_TRUE(write_file_atomically(target_, "new").has_value());
    EXPECT_EQ(read_text(target_), "new");
    EXPECT_EQ(mode_of(target_), 0600u);
    EXPECT_EQ(read_text(temporary_), "another writer's staged file");
    EXPECT_EQ(mode_of(temporary_), 0644u);
    // Two entries, the target and the other writer's file: the staged one was renamed onto the
    // target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), 2);
}

struct StagedNameCase {
    const char* name;
    const char* file_name;
    bool staged;
};

class StagedNames : public ::testing::TestWithParam<StagedNameCase> {};

TEST_P(StagedNames, AreTheTemporaryBaseAndTwelveHexDigits) {
    EXPECT_EQ(is_staged_name(GetParam().file_name), GetParam().staged);
}

// The near misses fail at different checks. "vault.tmp" is too short; with eleven digits the five
// characters compared are "t.tmp", with thirteen "tmp.0", neither being ".tmp."; upper-case digits
// pass the mark and fail in the digit loop. For a path with folders only the last component
// counts.
const StagedNameCase staged_names[] = {
    {"Vault", "vault.tmp.0123456789ab", true},
    {"ConflictFile", "vault.conflict_20261214_153011.tmp.00ff00ff00ff", true},
    {"InAFolder", "/d/vault.tmp.abcdefabcdef", true},
    {"TheTemporaryBaseItself", "vault.tmp", false},
    {"UpperCaseDigits", "vault.tmp.0123456789AB", false},
    {"ElevenDigits", "vault.tmp.0123456789a", false},
    {"ThirteenDigits", "vault.tmp.0123456789abc", false},
    {"NoTmp", "vault.zvault.0123456789ab", false},
    {"Backup", "vault.backup_20261214_153011.bak", false},
};
INSTANTIATE_TEST_SUITE_P(All, StagedNames, ::testing::ValuesIn(staged_names), core::testing::case_name);

TEST_F(WriteFileAtomically, StagedNamesAreFreshEachTime) {
    // Both objects stay alive through the loop, since their destructors remove the files it looks
    // at.
    auto first = StagedFile::write(target_, "um");
    auto second = StagedFile::write(target_, "dois");
    ASSERT_TRUE(first && second);
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
        EXPECT_TRUE(is_staged_name(entry.path())) << entry.path();
        EXPECT_EQ(mode_of(entry.path()), 0600u);
        names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names.size(), 2u);
}

// What another program (or an attacker) may leave at a name the writer is about to use.
enum class Planted { symbolic_link, hard_link, fifo, fifo_with_reader, directory };

struct PlantedCase {
    const char* name;
    Planted planted;
};

const PlantedCase planted_cases[] = {
    {"symbolic_link", Planted::symbolic_link},
    {"hard_link", Planted::hard_link},
    {"fifo", Planted::fifo},
    {"fifo_with_reader", Planted::fifo_with_reader},
    {"directory", Planted::directory},
};

// Plants `kind` at `name`; `outside` is a file beyond the writer's names that must never change.
void plant(Planted kind, const std::filesystem::path& name, const std::filesystem::path& outside, int& reader) {
    // A failed ASSERT in here leaves this function only; the calling test goes on.
    switch (kind) {
        case Planted::symbolic_link: std::filesystem::create_symlink(outside, name); break;
        case Planted::hard_link: std::filesystem::create_hard_link(outside, name); break;
        case Planted::fifo: ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0); break;
        // Opening a FIFO for writing waits for a reader, but with one present it succeeds and the
        // content would go down the pipe. O_NONBLOCK lets this reading end open with no writer
        // there.
        case Planted::fifo_with_reader:
            ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
            reader = ::open(name.c_str(), O_RDONLY | O_NONBLOCK);
            ASSERT_GE(reader, 0);
            break;
        case Planted::directory: std::filesystem::create_directory(name); break;
    }
}

class PlantedAtTheName : public ::testing::TestWithParam<PlantedCase> {
protected:
    void SetUp() override {
        write_text(outside_, "not yours");
        ::chmod(outside_.c_str(), 0644);
    }
    void TearDown() override {
        if (reader_ >= 0) ::close(reader_);
    }
    // Nothing outside the writer's names changed: content, mode and link count (a planted hard link stays).
    void expect_outside_untouched() {
        EXPECT_EQ(read_text(outside_), "not yours");
        EXPECT_EQ(mode_of(outside_), 0644u);
        // A hard link shares the outside file's inode, so writing or changing the mode through it
        // would show above; a count of 1 instead of 2 would mean the planted name was replaced.
        EXPECT_EQ(std::filesystem::hard_link_count(outside_), GetParam().planted == Planted::hard_link ? 2u : 1u);
    }

    ScratchFolder folder_;
    std::filesystem::path outside_ = folder_ / "elsewhere";
    std::filesystem::path target_ = folder_ / "vault.zvault";
    int reader_ = -1;
};

// Nothing at the temporary name blocks the write, and whatever stands there stays as it is: the write
// takes a fresh name of its own.
TEST_P(PlantedAtTheName, TemporaryNameIsLeftAsItIs) {
    write_text(target_, "old");
    const auto temporary = temporary_path_for(target_);
    plant(GetParam().planted, temporary, outside_, reader_);

    const auto result = write_file_atomically(target_, "new");
    ASSERT_TRUE(result.has_value()) << core_error_text(result.error());
    EXPECT_EQ(read_text(target_), "new");
    EXPECT_EQ(mode_of(target_), 0600u);
    // symlink_status looks at the link itself, so a planted link counts as present whatever it
    // points to.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(temporary))) << "what was planted stays";
    if (GetParam().planted == Planted::directory) {
        EXPECT_TRUE(std::filesystem::is_empty(temporary));
    }
    const std::size_t left = static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder_.path()), {}));
    EXPECT_EQ(left, 3u) << "the file, the outside file and what was planted";
    expect_outside_untouched();
}

// A name taken by anything at all is never replaced by put_if_free; the staged file goes when dropped.
TEST_P(PlantedAtTheName, PutIfFreeLeavesATakenName) {
    const auto backup = folder_ / "vault.backup_20260101_000000.bak";
    plant(GetParam().planted, backup, outside_, reader_);
    {
        // The inner scope drops the staged file before the entries are counted, so its
        // destructor's cleanup is part of the check. Staging for backup works although that name
        // is taken, since the sibling has a name of its own.
        auto staged = StagedFile::write(backup, "copy");
        ASSERT_TRUE(staged.has_value()) << core_error_text(staged.error());
        const auto put = staged->put_if_free(backup);
        ASSERT_FALSE(put.has_value());
        EXPECT_EQ(put.error().io.os_code, EEXIST);
        EXPECT_FALSE(staged->in_place());
    }
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(backup)));
    const std::size_t left = static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder_.path()), {}));
    EXPECT_EQ(left, 2u) << "the outside file and what was planted: no staged name left";
    expect_outside_untouched();
}

INSTANTIATE_TEST_SUITE_P(All, PlantedAtTheName, ::testing::ValuesIn(planted_cases),
                         core::testing::case_name);

TEST_F(WriteFileAtomically, FailedRenameKeepsTheOldEntryAndRemovesTheTemporary) {
    std::filesystem::create_directory(target_);
    write_text(target_ / "inside", "x");
    // A file cannot be renamed over a directory, so writing and flushing succeed and replace() is
    // the step that fails, with EISDIR.
    const auto result = write_file_atomically(target_, "new");
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, CoreErrorKind::io);
    EXPECT_TRUE(core_error_text(result.error()).ends_with(os_error_suffix(EISDIR)));
    EXPECT_TRUE(std::filesystem::is_directory(target_));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), 1) << "no staged name left";
}

TEST_F(WriteFileAtomically, ParentThatIsAFileGivesTheSystemError) {
    write_text(folder_ / "plain", "x");
    // The failure comes already from open() in create_fresh, which does not retry since the error
    // is not EEXIST.
    const auto result = write_file_atomically(folder_ / "plain" / "vault.zvault", "new");
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(core_error_text(result.error()).ends_with(os_error_suffix(ENOTDIR)));
}

// A write that stops part-way (file size limit, EFBIG once SIGXFSZ is ignored) on a file that itself ends
// in ".tmp": the cleanup must not take the file with it. Runs in a child so the limit stays there.
TEST_F(WriteFileAtomically, FailedWriteKeepsAFileWhoseNameEndsInTmp) {
    const auto path = folder_ / "notes.tmp";
    write_text(path, "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves by _exit in both outcomes, so it runs neither the fixture's destructors nor
    // the rest of the tests in the parent's scratch folder.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Of the 100000 bytes the first write() can take 4096, up to the limit; the next one fails
        // with EFBIG, so write_all stops with a partly written staged file.
        const auto result = write_file_atomically(path, std::string(100000, 'n'));
        const bool as_expected = !result.has_value() && core_error_text(result.error()).ends_with(os_error_suffix(EFBIG));
        ::_exit(as_expected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Death by a signal, as when SIGXFSZ is not ignored, fails here instead of being read as an
    // exit status.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child did not see the EFBIG failure";
    EXPECT_EQ(read_text(path), "old");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "notes.tmp.tmp"));
}

TEST(CreatePrivateDirectories, CreatesEveryMissingFolderWithModeSevenHundred) {
    ScratchFolder folder;
    const auto deep = folder / "a" / "b" / "c";
    ASSERT_TRUE(create_private_directories(deep).has_value());
    EXPECT_EQ(mode_of(folder / "a"), 0700u);
    EXPECT_EQ(mode_of(folder / "a" / "b"), 0700u);
    EXPECT_EQ(mode_of(deep), 0700u);
    // The second call meets EEXIST at each prefix and accepts it after stat.
    EXPECT_TRUE(create_private_directories(deep).has_value()) << "an existing folder is fine";
}

TEST(CreatePrivateDirectories, FileInTheWayGivesNotADirectory) {
    ScratchFolder folder;
    write_text(folder / "a", "x");
    // mkdir gives EEXIST for "a"; the ENOTDIR is create_private_directories' own, returned once
    // stat finds a plain file and before "a/b" is tried.
    const auto result = create_private_directories(folder / "a" / "b");
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(core_error_text(result.error()).ends_with(os_error_suffix(ENOTDIR)));
}

}  // namespace
}  // namespace tarvek::core

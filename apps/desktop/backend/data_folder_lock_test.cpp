#include "apps/desktop/backend/data_folder_lock.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "core/testing/scratch_folder.h"

namespace tarvek::backend {
namespace {

namespace fs = std::filesystem;

// What a program started now sees among its open files.
std::string open_files_of_a_started_program() {
    FILE* pipe = ::popen("ls -l /proc/self/fd/ 2>/dev/null", "r");
    if (pipe == nullptr) return {};
    std::string listing;
    char buffer[4096];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) listing.append(buffer, got);
    ::pclose(pipe);
    return listing;
}

TEST(DataFolderLock, OneHolderAtATimeWithAPrivateLockFile) {
    core::testing::ScratchFolder dir;
    std::optional<DataFolderLock> first;
    {
        auto taken = lock_data_folder(dir.path());
        ASSERT_TRUE(taken.has_value()) << taken.error().text;
        first.emplace(std::move(*taken));
    }
    struct stat info {};
    ASSERT_EQ(::stat((dir.path() / "tarvek.lock").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    // Another open of the lock file, as another program makes it.
    const auto second = lock_data_folder(dir.path(), std::chrono::milliseconds(0));
    ASSERT_FALSE(second.has_value());
    EXPECT_TRUE(second.error().held);
    EXPECT_EQ(second.error().text,
              "O Tarvek Passwords já está aberto com este cofre em outra sessão ou em outro programa. Feche-o lá antes "
              "de abri-lo aqui. Pasta de dados: " + dir.path().string());
    EXPECT_EQ(open_files_of_a_started_program().find("tarvek.lock"), std::string::npos)
        << "a program started while the lock is held must not keep it";

    first.reset();
    EXPECT_TRUE(lock_data_folder(dir.path()).has_value()) << "free again once its holder is gone";
}

// A copy that is still closing (another process) when the next start comes: the start waits for it.
TEST(DataFolderLock, AStartWaitsForACopyThatIsStillClosing) {
    core::testing::ScratchFolder dir;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t closing = ::fork();
    ASSERT_GE(closing, 0);
    if (closing == 0) {
        const auto held = lock_data_folder(dir.path(), std::chrono::milliseconds(0));
        const char byte = held.has_value() ? 1 : 0;
        if (::write(ready[1], &byte, 1) != 1) ::_exit(2);
        // Its last moments before the process ends and the system lets the lock go.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 1) << "the closing copy did not get the lock";
    EXPECT_TRUE(lock_data_folder(dir.path(), std::chrono::milliseconds(0)).error().held);

    const auto taken = lock_data_folder(dir.path());
    EXPECT_TRUE(taken.has_value()) << taken.error().text;
    int status = 0;
    ASSERT_EQ(::waitpid(closing, &status, 0), closing);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ::close(ready[0]);
    ::close(ready[1]);
}

// Waits, a bounded while, until `done` holds.
bool eventually(const std::function<bool()>& done) {
    for (int tries = 0; tries < 500; ++tries) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

// The lock file deleted under its holder: the holder makes it again, locked before it appears, so the
// next start is still refused; once the holder is gone the folder is free.
TEST(DataFolderLock, ALockFileDeletedUnderItsHolderStillKeepsTheNextOut) {
    core::testing::ScratchFolder dir;
    const auto lock_file = dir.path() / "tarvek.lock";
    std::optional<DataFolderLock> holder;
    {
        auto taken = lock_data_folder(dir.path());
        ASSERT_TRUE(taken.has_value()) << taken.error().text;
        holder.emplace(std::move(*taken));
    }
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(fs::remove(lock_file));
        ASSERT_TRUE(eventually([&] { return fs::exists(fs::symlink_status(lock_file)); })) << "round " << round;
        const auto second = lock_data_folder(dir.path(), std::chrono::milliseconds(0));
        ASSERT_FALSE(second.has_value()) << "round " << round;
        EXPECT_TRUE(second.error().held);
        struct stat info {};
        ASSERT_EQ(::stat(lock_file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1) << "nothing but the lock file";
    holder.reset();
    EXPECT_TRUE(lock_data_folder(dir.path(), std::chrono::milliseconds(0)).has_value());
}

// The window and the host start alike: the leftovers of killed saves go once the folder is theirs, the
// files of others stay; a folder held elsewhere gives the text to say.
TEST(DataFolderLock, HoldingTheFolderRemovesLeftoversOfKilledSaves) {
    core::testing::ScratchFolder dir;
    for (const char* name : {"vault.tmp.0123456789ab", "vault.conflict_20261214_153011.tmp.abcdefabcdef"})
        core::testing::write_text(dir.path() / name, "restos");
    for (const char* name : {"vault.tmp", "vault.zvault", "vault.backup_20261214_153011.bak", "notas.txt"})
        core::testing::write_text(dir.path() / name, "de alguém");
    {
        auto held = hold_data_folder(dir.path());
        ASSERT_TRUE(held.has_value());
        ASSERT_TRUE(held->has_value());
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path())) names.insert(entry.path().filename().string());
        EXPECT_EQ(names, (std::set<std::string>{"notas.txt", "tarvek.lock", "vault.backup_20261214_153011.bak",
                                                "vault.tmp", "vault.zvault"}));

        core::testing::write_text(dir.path() / "vault.tmp.00000000000a", "de outra cópia, agora");
        const auto refused = hold_data_folder(dir.path());
        ASSERT_FALSE(refused.has_value());
        EXPECT_TRUE(refused.error().starts_with("O Tarvek Passwords já está aberto com este cofre")) << refused.error();
        EXPECT_TRUE(fs::exists(dir.path() / "vault.tmp.00000000000a")) << "only the holder removes leftovers";
    }
    // A folder at the lock file's name: no lock, and the program goes on.
    core::testing::ScratchFolder other;
    fs::create_directory(other.path() / "tarvek.lock");
    const auto without = hold_data_folder(other.path());
    ASSERT_TRUE(without.has_value());
    EXPECT_FALSE(without->has_value());
}

TEST(DataFolderLock, AFolderThatCannotHoldTheLockIsNotTakenForHeld) {
    core::testing::ScratchFolder dir;
    const auto missing = lock_data_folder(dir.path() / "nada");
    ASSERT_FALSE(missing.has_value());
    EXPECT_FALSE(missing.error().held);
    EXPECT_TRUE(missing.error().text.starts_with("Não foi possível travar o diretório de dados do aplicativo ("))
        << missing.error().text;
    EXPECT_TRUE(missing.error().text.ends_with("(os error 2)")) << missing.error().text;

    // A link planted at the lock file's name is never followed, so nothing outside the folder is touched.
    core::testing::write_text(dir.path() / "alheio", "");
    ::chmod((dir.path() / "alheio").c_str(), 0644);
    fs::create_symlink(dir.path() / "alheio", dir.path() / "tarvek.lock");
    const auto planted = lock_data_folder(dir.path());
    ASSERT_FALSE(planted.has_value());
    EXPECT_FALSE(planted.error().held);
    struct stat info {};
    ASSERT_EQ(::stat((dir.path() / "alheio").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

}  // namespace
}  // namespace tarvek::backend

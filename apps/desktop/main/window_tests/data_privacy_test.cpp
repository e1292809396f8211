// The real program keeps its data folder and everything in it private, whatever it finds or inherits.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "apps/desktop/main/window_tests/child_process.h"
#include "apps/desktop/main/window_tests/window_fixture.h"

namespace tarvek::app::testing {
namespace {

HeadlessRun start_without_display(const TemporaryFolder& folder) {
    return run_without_display(program_path, folder.path() / "data", folder.path() / "program.stderr");
}

// The subfolders must match the place the program uses under XDG_DATA_HOME, or it would not meet
// the prepared folder. Only the last one is given the mode.
std::filesystem::path make_data_folder(const TemporaryFolder& folder, mode_t mode) {
    const auto data = folder.path() / "data" / "tarvek" / "passwords";
    std::filesystem::create_directories(data);
    EXPECT_EQ(::chmod(data.c_str(), mode), 0);
    return data;
}

TEST(DataFolderPrivacy, AnOpenFolderIsMadePrivateAndStandardErrorSaysSo) {
    TemporaryFolder folder;
    const auto data = make_data_folder(folder, 0777);
    const std::string standard_error = start_without_display(folder).standard_error;
    EXPECT_EQ(mode_of(data), 0700u);
    EXPECT_NE(standard_error.find("Permissões do diretório de dados ajustadas para 0700: " + data.string()),
              std::string::npos)
        << standard_error;
}

TEST(DataFolderPrivacy, AFolderOwnedBySomeoneElseStopsTheProgram) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give the folder to another user";
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    TemporaryFolder folder;
    const auto data = make_data_folder(folder, 0777);
    ASSERT_EQ(::chown(data.c_str(), nobody->pw_uid, nobody->pw_gid), 0);

    const auto [code, standard_error] = start_without_display(folder);
    EXPECT_EQ(code, 101);
    // Compared whole, not searched: the refusal must be the only line written, so nothing may be
    // logged before it.
    EXPECT_EQ(standard_error, "O diretório de dados do aplicativo pertence a outro usuário: " + data.string() + "\n");
    EXPECT_EQ(mode_of(data), 0777u) << "another user's folder is not ours to change";
    EXPECT_FALSE(std::filesystem::exists(data / "vault.zvault"));
}

TEST(DataFolderPrivacy, UnderAnOpenUmaskEveryFileTheWindowLeavesIsPrivate) {
    TemporaryFolder folder;
    ChildOptions options;
    // umask 000 takes no bits away, so a private mode has to come from the program itself. The
    // last sh fills $0, which leaves the program's path in $@, and exec keeps the pid, so SIGTERM
    // reaches the program and not a shell around it.
    options.prefix = {"sh", "-c", "umask 000 && exec \"$@\"", "sh"};
    options.argv = {program_path.string()};
    options.environment = {{"XDG_DATA_HOME", (folder.path() / "data").string()}};
    options.stderr_file = folder.path() / "program.stderr";
    {
        ChildProcess program(options);
        ASSERT_FALSE(wait_for_window().empty()) << program.standard_error();
        // Time for the web view to write its stores (cache, local storage, HSTS) while the page runs.
        std::this_thread::sleep_for(std::chrono::seconds(5));
        program.terminate();
    }
    const auto data = folder.path() / "data";
    int seen = 0;
    // Starts at the top of XDG_DATA_HOME, so whatever is left beside the vault's own folder is
    // checked too.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
        // A link's own mode bits grant nothing on Linux.
        if (entry.is_symlink()) continue;
        ++seen;
        // Only the group and other bits count: 0600 gives 0, while 0644 gives 044 and fails.
        EXPECT_EQ(mode_of(entry.path()) & 077u, 0u) << entry.path() << " is open to others";
    }
    // The loop would pass on an empty tree. The folders tarvek and passwords alone make 2, so at
    // least one more entry is needed.
    EXPECT_GT(seen, 2) << "the web view wrote nothing to look at";
}

}  // namespace
}  // namespace tarvek::app::testing

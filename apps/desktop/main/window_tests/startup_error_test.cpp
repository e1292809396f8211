// Start-up failures of the real program: the message on standard error and exit code 101.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <fstream>

#include "apps/desktop/main/window_tests/child_process.h"
#include "apps/desktop/main/window_tests/window_fixture.h"

namespace tarvek::app::testing {
namespace {

TEST(StartupErrors, NoDataDirectoryStopsBeforeAnythingStarts) {
    // Only a user without an entry in the password database, HOME and XDG_DATA_HOME has no home at all.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run the program as a user with no account";
    // Starts at 54321 and counts up until getpwuid finds no entry, so an account that happens to
    // hold that number only moves the choice on to 54322.
    uid_t stranger = 54321;
    while (getpwuid(stranger) != nullptr) ++stranger;
    TemporaryFolder folder;
    ChildOptions options;
    // setpriv switches the ids and then runs the program in its own place. It wants to be told
    // what to do with supplementary groups once the group id changes, and "--" keeps the program
    // path from being read as one of its options.
    options.prefix = {"setpriv", "--reuid=" + std::to_string(stranger), "--regid=" + std::to_string(stranger),
                      "--clear-groups", "--"};
    options.argv = {program_path.string()};
    options.environment = {{"HOME", std::nullopt}, {"XDG_DATA_HOME", std::nullopt}};
    options.stderr_file = folder.path() / "program.stderr";
    ChildProcess program(options);
    EXPECT_EQ(program.wait(), 101);
    // The whole text is compared, so one extra line on standard error fails this test, while the
    // display test below only searches for its phrase.
    EXPECT_EQ(program.standard_error(), "Não foi possível determinar diretório de dados do aplicativo\n");
    EXPECT_EQ(count_windows(), 0);
}

TEST(StartupErrors, NoDisplayStopsWithTheApplicationError) {
    TemporaryFolder folder;
    const auto [code, standard_error] =
        run_without_display(program_path, folder.path() / "data", folder.path() / "program.stderr");
    EXPECT_EQ(code, 101);
    EXPECT_NE(standard_error.find("Erro ao executar aplicativo Tarvek Passwords"), std::string::npos) << standard_error;
}

TEST(StartupErrors, FileInPlaceOfTheDataDirectoryStillOpensTheWindow) {
    TemporaryFolder folder;
    // Creates only the parent, leaving the name "passwords" free for a regular file. The braces
    // below close the stream, so the file is written out before the program starts.
    std::filesystem::create_directories(folder.path() / "data" / "tarvek");
    { std::ofstream(folder.path() / "data" / "tarvek" / "passwords") << "not a folder"; }
    ChildOptions options;
    options.argv = {program_path.string()};
    options.environment = {{"XDG_DATA_HOME", (folder.path() / "data").string()}};
    options.stderr_file = folder.path() / "program.stderr";
    // Declared after `folder`, so it is destroyed before the directory it uses.
    ChildProcess program(options);
    EXPECT_FALSE(wait_for_window().empty()) << program.standard_error();
}

}  // namespace
}  // namespace tarvek::app::testing

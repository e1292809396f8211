#pragma once
// Runs the current test again in a child process as the user nobody, for tests of what an ordinary
// user may not do (root may write any folder). The child is started by posix_spawn of setpriv, so
// this process never forks after its threads have started.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace tarvek::backend::testing {

// The child's exit status (0 when its run of the test passed), or -1 when it could not start.
inline int rerun_current_test_as_nobody() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    std::vector<std::string> args{"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--",
                                  program, filter};
    // The child makes its own scratch folders under the shared temporary folder.
    std::vector<std::string> env_text;
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (std::string_view(*entry).rfind("TMPDIR=", 0) != 0) env_text.emplace_back(*entry);
    std::vector<char*> argv, env;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    for (auto& entry : env_text) env.push_back(entry.data());
    env.push_back(nullptr);

    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), env.data()) != 0) return -1;
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace tarvek::backend::testing

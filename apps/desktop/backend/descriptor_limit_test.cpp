#include "apps/desktop/backend/descriptor_limit.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "apps/desktop/backend/updater/restart_waiter.h"
#include "apps/desktop/backend/url_launcher.h"
#include "core/testing/scratch_folder.h"

namespace tarvek::backend {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs in a child, so the test program itself keeps its own limit. Exit code: the first check that failed.
int lower_raise_and_check() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1;
    const rlim_t hard = limit.rlim_max;
    limit.rlim_cur = std::min<rlim_t>(hard, 256);
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return 2;
    if (!raise_descriptor_limit()) return 3;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur != hard || limit.rlim_max != hard) return 4;
    // At the hard limit already: nothing to do, and no failure.
    if (!raise_descriptor_limit()) return 5;
    return 0;
}

TEST(RaiseDescriptorLimit, TakesTheSoftLimitUpToTheHardOne) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(lower_raise_and_check());
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1, 2: the test's own calls failed, 3: the raise failed, 4: the soft limit "
                                         "is not the hard one, 5: a second raise failed";
}

// The soft limit a program this one started was given, as the program wrote it to `report`.
std::string reported_limit(const fs::path& report) {
    for (auto waited = 0ms; waited < 10s && !fs::exists(report); waited += 20ms) std::this_thread::sleep_for(20ms);
    std::ifstream in(report);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// A program that writes its soft limit of open descriptors to `report`, whole or not at all.
void write_reporting_program(const fs::path& program, const fs::path& report) {
    std::ofstream(program) << "#!/bin/sh\nulimit -S -n > '" << report.string() << ".part' && mv '" << report.string()
                           << ".part' '" << report.string() << "'\n";
    fs::permissions(program, fs::perms::owner_all);
}

// The desktop's default browser, as GIO finds it: a desktop entry for https in a data folder of the
// test's own, named the default in its own mimeapps.list; no session bus to ask.
std::string launch_browser(const fs::path& dir, const fs::path& program) {
    fs::create_directories(dir / "data" / "applications");
    fs::create_directories(dir / "config");
    std::ofstream(dir / "data" / "applications" / "tarvek-test-browser.desktop")
        << "[Desktop Entry]\nType=Application\nName=Navegador de teste\nExec=" << program.string()
        << " %u\nMimeType=x-scheme-handler/https;\n";
    std::ofstream(dir / "config" / "mimeapps.list") << "[Default Applications]\nx-scheme-handler/https=tarvek-test-browser.desktop\n";
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (dir / "none").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (dir / "none").c_str(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir / "no-bus").string()).c_str(), 1);
    ::unsetenv("XDG_CURRENT_DESKTOP");
    ::unsetenv("DISPLAY");
    auto launched = open_external_url("https://example.test/entrar", system_url_launcher());
    return launched ? "" : launched.error();
}

// The new program after an update, started by the waiter once "this process" lets it go.
std::string restart_after_update(const fs::path&, const fs::path& program) {
    auto waiter = start_restart_waiter(program);
    return waiter ? "" : waiter.error();
}

struct LaunchCase {
    const char* name;
    std::string (*launch)(const fs::path& dir, const fs::path& program);
};

const LaunchCase launch_cases[] = {
    {"the browser through the URL launcher", launch_browser},
    {"the new program after an update", restart_after_update},
};

// In a fresh process of this test program: lowers the soft limit to 256 as a desktop might, raises it
// as the program does at start, launches, and compares what the launched program was given. Writes
// what went wrong to standard error; the exit code is 0 only when the limit came back.
int launch_under_a_raised_limit(const LaunchCase& c) {
    core::testing::ScratchFolder dir;
    const fs::path program = dir.path() / "report-limit";
    const fs::path report = dir.path() / "limit";
    write_reporting_program(program, report);
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_max <= 256) {
        std::fprintf(stderr, "the hard limit leaves no room above 256\n");
        return 1;
    }
    limit.rlim_cur = 256;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0 || !raise_descriptor_limit()) return 2;
    if (const std::string failed = c.launch(dir.path(), program); !failed.empty()) {
        std::fprintf(stderr, "the launch failed: %s\n", failed.c_str());
        return 3;
    }
    const std::string seen = reported_limit(report);
    if (seen != "256") {
        std::fprintf(stderr, "the launched program's soft limit: \"%s\", not 256\n", seen.c_str());
        return 4;
    }
    return 0;
}

// Each case runs in a process of its own (a death test in its thread-safe style), so the limits it
// lowers and raises, and the environment GIO reads once, are that process's alone.
TEST(LaunchedProgramsDeathTest, StartWithTheSoftLimitThisProgramWasGiven) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& c : launch_cases) {
        EXPECT_EXIT(::_exit(launch_under_a_raised_limit(c)), ::testing::ExitedWithCode(0), "") << c.name;
    }
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
}  // namespace tarvek::backend

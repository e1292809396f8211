// A host that crashes with a vault open writes no core file, even when its parent allows one.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "apps/desktop/host/host_process_test_support.h"
#include "core/testing/fault_signal.h"
#include "core/testing/scratch_folder.h"

namespace tarvek::app {
namespace {

using core::testing::fault_signal;

std::string limits_line(pid_t pid, const std::string& name) {
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    for (std::string line; std::getline(limits, line);)
        if (line.rfind(name, 0) == 0) return line;
    return {};
}

TEST(CommandHostCoreDump, ASegmentationFaultWithAVaultOpenLeavesNoCoreFile) {
    core::testing::ScratchFolder dir;
    // The shell runs in the scratch folder, where a core file would land (core_pattern "core").
    testing::HostProcess host({(dir.path() / "data").string()},
                              {"/bin/sh", "-c", "cd \"$0\" && ulimit -c unlimited && exec \"$@\"", dir.path().string()});
    ASSERT_GT(host.pid(), 0);
    const std::string created =
        host.answer(R"({"id":1,"cmd":"create_vault","args":{"name":"Casa","masterPassword":"senha-do-cofre-aberto"}})");
    ASSERT_EQ(created.rfind(R"({"id":1,"ok":{)", 0), 0u) << created << host.error_line();

    const std::string core_limit = limits_line(host.pid(), "Max core file size");
    EXPECT_NE(core_limit.find(" 0 "), std::string::npos) << core_limit;
    EXPECT_EQ(core_limit.find("unlimited"), std::string::npos) << core_limit;

    ASSERT_EQ(::kill(host.pid(), fault_signal), 0);
    const int status = host.wait_status();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), fault_signal);
    EXPECT_FALSE(WCOREDUMP(status));
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_NE(entry.path().filename().string().rfind("core", 0), 0u) << entry.path();
}

}  // namespace
}  // namespace tarvek::app

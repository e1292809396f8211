// The running program's local server, asked on its fixed port as the browser extension asks it.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "apps/desktop/main/window_tests/child_process.h"
#include "apps/desktop/main/window_tests/window_fixture.h"
#include "core/testing/open_file_limits.h"

namespace tarvek::app::testing {
namespace {

struct HttpReply {
    long status = 0;
    std::string body;
};

std::size_t append_body(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

HttpReply get(const std::string& url) {
    HttpReply reply;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_easy_cleanup(curl);
    return reply;
}

ChildOptions program_options(const TemporaryFolder& folder) {
    ChildOptions options;
    options.argv = {program_path.string()};
    options.environment["XDG_DATA_HOME"] = (folder.path() / "data").string();
    options.stderr_file = folder.path() / "program.stderr";
    return options;
}

// The program with its window up, over a data folder of its own.
class RunningProgram : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(wait_for_window().empty()) << program.standard_error(); }

    TemporaryFolder folder;
    ChildProcess program{program_options(folder)};
};

TEST_F(RunningProgram, AnswersTheExtensionsStatusOnItsPort) {
    const HttpReply reply = get("http://127.0.0.1:48520/api/v1/status");
    EXPECT_EQ(reply.status, 200) << program.standard_error();
    EXPECT_NE(reply.body.find(R"("app":"Tarvek Passwords","is_unlocked":false)"), std::string::npos) << reply.body;
    EXPECT_NE(reply.body.find(R"("port":48520,"version":"1.0.0")"), std::string::npos) << reply.body;
    EXPECT_EQ(get("http://127.0.0.1:48520/api/v1/nothing").status, 404);
}

// The inode of the socket listening on the port, from /proc/net/tcp ("socket:[inode]" as a descriptor reads).
std::string listening_socket_link(unsigned port) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    char local_port[8];
    std::snprintf(local_port, sizeof local_port, ":%04X", port);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        if (state == "0A" && local.ends_with(local_port)) return "socket:[" + inode + "]";
    }
    return {};
}

// Every process started by `root`, and by those, as /proc tells.
std::vector<pid_t> descendants(pid_t root) {
    std::vector<pid_t> found{root};
    for (std::size_t i = 0; i < found.size(); ++i) {
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::ifstream stat(entry.path() / "stat");
            std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
            const auto after_name = text.rfind(')');
            if (after_name == std::string::npos) continue;
            std::istringstream fields(text.substr(after_name + 2));
            char state = 0;
            pid_t parent = 0;
            fields >> state >> parent;
            if (parent == found[i]) found.push_back(std::stoi(name));
        }
    }
    found.erase(found.begin());
    return found;
}

bool holds(pid_t pid, const std::string& link) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error))
        if (std::filesystem::read_symlink(entry.path(), error).string() == link) return true;
    return false;
}

// The web view's helper processes must not inherit the port: one that outlived the program would keep
// the next start from serving.
TEST_F(RunningProgram, TheWebViewsHelpersHoldNoSocketOfTheServer) {
    ASSERT_EQ(get("http://127.0.0.1:48520/api/v1/status").status, 200) << program.standard_error();

    const std::string listener = listening_socket_link(48520);
    ASSERT_FALSE(listener.empty());
    ASSERT_TRUE(holds(program.pid(), listener)) << "the program itself holds the port";
    std::vector<pid_t> helpers;
    for (int i = 0; i < 200 && helpers.size() < 2; ++i) {
        helpers = descendants(program.pid());
        if (helpers.size() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_GE(helpers.size(), 2u) << "the web view's web and network processes";
    for (const pid_t helper : helpers) EXPECT_FALSE(holds(helper, listener)) << "process " << helper;
}

// Started under the soft limit of 1024 that many desktops give, the program takes all the hard limit
// allows: its server's connections would otherwise run it out of descriptors first.
TEST(ProgramStart, RaisesItsSoftDescriptorLimitToTheHardOne) {
    TemporaryFolder folder;
    ChildOptions options = program_options(folder);
    options.prefix = {"/usr/bin/prlimit", "--nofile=1024:", "--"};
    ChildProcess program(options);
    ASSERT_FALSE(wait_for_window().empty()) << program.standard_error();
    const auto [soft, hard] = core::testing::open_file_limits(program.pid());
    ASSERT_FALSE(hard.empty());
    EXPECT_EQ(soft, hard);
}

}  // namespace
}  // namespace tarvek::app::testing

// tarvek-command-host DATA_DIR --server-port 0: one process answers command lines and HTTP over the
// same state, so a vault opened by a command is what the server's routes see. The logins route is on
// only in a build that allows an extension (here the test build's second host); the default build's
// host answers it, and the session route, to nobody.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "apps/desktop/host/host_process_test_support.h"
#include "core/testing/open_file_limits.h"
#include "core/testing/scratch_folder.h"
#include "apps/desktop/server/raw_client_test_support.h"

namespace tarvek::app {
namespace {

// The host with its local server on `port`.
struct HostWithServer : app::testing::HostProcess {
    explicit HostWithServer(const std::string& data_dir, const std::string& port = "0",
                            const std::string& program = TARVEK_COMMAND_HOST_PATH)
        : HostProcess({data_dir, "--server-port", port}, {}, program) {}
};

std::uint16_t port_of(const std::string& start_line) {
    const auto colon = start_line.rfind(':');
    return colon == std::string::npos ? 0 : static_cast<std::uint16_t>(std::stoi(start_line.substr(colon + 1)));
}

// The answer's body to a program's GET of `target`.
std::string get(std::uint16_t port, const std::string& target) {
    const std::string answer = app::testing::exchange(
        port, {"GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n"});
    return answer.substr(answer.find("\r\n\r\n") + 4);
}

std::string logins(std::uint16_t port) { return get(port, "/api/v1/logins?url=a.com"); }

TEST(CommandHostServer, CommandsAndHttpShareOneState) {
    core::testing::ScratchFolder dir;
    HostWithServer host(dir.path().string(), "0", TARVEK_COMMAND_HOST_ALLOWED_EXTENSION_PATH);
    const std::string start = host.error_line();
    ASSERT_EQ(start.rfind("Tarvek Connect & Extension Server iniciado em 0.0.0.0:", 0), 0u) << start;
    const std::uint16_t port = port_of(start);
    ASSERT_NE(port, 0);

    EXPECT_EQ(logins(port), R"({"is_unlocked":false,"matches":[],"message":"Cofre está bloqueado no computador."})");
    const std::string created = host.answer(R"({"id":1,"cmd":"create_vault","args":{"name":"Casa","masterPassword":"senha-longa-1"}})");
    EXPECT_EQ(created.rfind(R"({"id":1,"ok":{)", 0), 0u) << created;
    EXPECT_EQ(logins(port), R"({"is_unlocked":true,"matches":[]})");
    EXPECT_EQ(host.answer(R"({"id":2,"cmd":"lock_vault","args":{}})"), R"({"id":2,"ok":null})");
    EXPECT_EQ(logins(port), R"({"is_unlocked":false,"matches":[],"message":"Cofre está bloqueado no computador."})");
    host.close_input();
    EXPECT_EQ(host.wait(), 0);
}

TEST(CommandHostServer, TheDefaultBuildAnswersNobodyOnLoginsAndSession) {
    core::testing::ScratchFolder dir;
    HostWithServer host(dir.path().string());
    const std::uint16_t port = port_of(host.error_line());
    ASSERT_NE(port, 0);
    const std::string not_found = R"({"error": "Endpoint não encontrado"})";
    for (const char* step : {"locked", "open"}) {
        if (std::string_view(step) == "open") {
            const std::string created =
                host.answer(R"({"id":1,"cmd":"create_vault","args":{"name":"Casa","masterPassword":"senha-longa-1"}})");
            ASSERT_EQ(created.rfind(R"({"id":1,"ok":{)", 0), 0u) << created;
        }
        EXPECT_EQ(logins(port), not_found) << step;
        EXPECT_EQ(get(port, "/api/v1/connect/session"), not_found) << step;
        EXPECT_NE(get(port, "/api/v1/status").find(R"("app":"Tarvek Passwords")"), std::string::npos) << step;
    }
    host.close_input();
    EXPECT_EQ(host.wait(), 0);
}

TEST(CommandHostServer, PortTakenEndsTheHostWithTheFailureLine) {
    core::testing::ScratchFolder dir;
    HostWithServer first(dir.path().string());
    const std::uint16_t port = port_of(first.error_line());
    HostWithServer second((dir.path() / "second").string(), std::to_string(port));
    EXPECT_EQ(second.error_line().rfind("Falha ao iniciar Tarvek Local Server na porta " + std::to_string(port) + ": ", 0), 0u);
    EXPECT_EQ(second.wait(), 1);
}

TEST(CommandHostServer, RefusesAPortThatIsNotANumber) {
    core::testing::ScratchFolder dir;
    HostWithServer host(dir.path().string(), "80x");
    EXPECT_NE(host.error_line().find("--server-port"), std::string::npos);
    EXPECT_EQ(host.wait(), 2);
}

// Started under the soft limit of 1024 that many desktops give, the host's server may use all it is allowed.
TEST(CommandHostServer, RaisesItsSoftDescriptorLimitToTheHardOne) {
    core::testing::ScratchFolder dir;
    app::testing::HostProcess host({dir.path().string(), "--server-port", "0"},
                                   {"/bin/sh", "-c", "ulimit -S -n 1024 && exec \"$@\"", "sh"});
    ASSERT_EQ(host.error_line().rfind("Tarvek Connect & Extension Server iniciado em ", 0), 0u);
    const auto [soft, hard] = core::testing::open_file_limits(host.pid());
    ASSERT_FALSE(hard.empty());
    EXPECT_EQ(soft, hard);
    host.close_input();
    EXPECT_EQ(host.wait(), 0);
}

}  // namespace
}  // namespace tarvek::app

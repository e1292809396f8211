// tarvek-command-host DATA_DIR --server-port 0: one process answers command lines and HTTP over the
// same state, so a vault opened by a command is what the server's routes see.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/testing/scratch_folder.h"
#include "apps/desktop/server/raw_client_test_support.h"

extern char** environ;

namespace tarvek::app {
namespace {

// The host with pipes on its three standard streams.
class HostWithServer {
public:
    explicit HostWithServer(const std::string& data_dir, const std::string& port = "0") {
        int in[2], out[2], err[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        for (int fd : {in[1], out[0], err[0]}) posix_spawn_file_actions_addclose(&actions, fd);
        std::vector<char*> argv{const_cast<char*>(TARVEK_COMMAND_HOST_PATH), const_cast<char*>(data_dir.c_str()),
                                const_cast<char*>("--server-port"), const_cast<char*>(port.c_str()), nullptr};
        if (posix_spawn(&pid_, TARVEK_COMMAND_HOST_PATH, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        in_ = in[1];
        out_ = out[0];
        err_ = err[0];
    }
    HostWithServer(const HostWithServer&) = delete;
    HostWithServer& operator=(const HostWithServer&) = delete;
    ~HostWithServer() {
        close_input();
        if (pid_ > 0) wait();
        for (int fd : {out_, err_})
            if (fd >= 0) ::close(fd);
    }

    // The first line of standard error (the server's start line), or of standard output.
    std::string error_line() { return read_line(err_); }
    std::string answer(const std::string& request_line) {
        const std::string line = request_line + "\n";
        if (::write(in_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return "";
        return read_line(out_);
    }
    void close_input() {
        if (in_ >= 0) ::close(in_);
        in_ = -1;
    }
    int wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    static std::string read_line(int fd) {
        std::string line;
        char c = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < until) {
            pollfd ready{.fd = fd, .events = POLLIN, .revents = 0};
            if (::poll(&ready, 1, 100) <= 0) continue;
            if (::read(fd, &c, 1) != 1 || c == '\n') break;
            line.push_back(c);
        }
        return line;
    }

    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
};

std::uint16_t port_of(const std::string& start_line) {
    const auto colon = start_line.rfind(':');
    return colon == std::string::npos ? 0 : static_cast<std::uint16_t>(std::stoi(start_line.substr(colon + 1)));
}

std::string logins(std::uint16_t port) {
    const std::string answer = app::testing::exchange(
        port, {"GET /api/v1/logins?url=a.com HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n"});
    return answer.substr(answer.find("\r\n\r\n") + 4);
}

TEST(CommandHostServer, CommandsAndHttpShareOneState) {
    core::testing::ScratchFolder dir;
    HostWithServer host(dir.path().string());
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

}  // namespace
}  // namespace tarvek::app

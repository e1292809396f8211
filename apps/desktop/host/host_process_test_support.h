#pragma once
// The real tarvek-command-host with pipes on its three standard streams, for the tests that drive it
// line by line and look at the running process.

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace tarvek::app::testing {

class HostProcess {
public:
    // `words` go before the host's own path: a shell that sets a limit and execs "$@", for one.
    // `program`: the host of another build (the one that allows the test extension).
    explicit HostProcess(const std::vector<std::string>& args, std::vector<std::string> words = {},
                         std::string program = TARVEK_COMMAND_HOST_PATH) {
        int in[2], out[2], err[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        for (int fd : {in[1], out[0], err[0]}) posix_spawn_file_actions_addclose(&actions, fd);
        words.push_back(std::move(program));
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        in_ = in[1];
        out_ = out[0];
        err_ = err[0];
    }
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;
    ~HostProcess() {
        close_input();
        if (pid_ > 0) wait_status();
        for (int fd : {out_, err_})
            if (fd >= 0) ::close(fd);
    }

    pid_t pid() const { return pid_; }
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
    // The exit code, or -1 when the host did not exit by itself.
    int wait() {
        const int status = wait_status();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The raw status waitpid reports.
    int wait_status() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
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

}  // namespace tarvek::app::testing

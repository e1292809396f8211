#pragma once
// A client of the local server in a process of its own, started as this user or as another account,
// for the tests of who the server answers and of what a closed or waiting client costs it.

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "apps/desktop/server/route_test_support.h"

namespace tarvek::app::testing {

// How a client process ends its side once it has sent its request.
enum class ClientEnd {
    reads_answer,    // waits for the answer with its socket open
    half_closes,     // shuts its sending side (FIN) and waits for the answer with its socket open
    closes_at_once,  // closes its socket (FIN) and exits without reading
};

// A client process started as `uid` (0: this process's own user) that connects to 127.0.0.1:`port`
// when told to go, sends its request and ends as told. Only root can start one as another user. The
// child makes only system calls: the parent has threads, so nothing else is safe after fork.
class ClientProcess {
public:
    ClientProcess(uid_t uid, gid_t gid, std::uint16_t port, std::string request, ClientEnd end) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::pipe(go_) != 0 || ::pipe(answer_) != 0 || ::pipe(sent_) != 0) return;
        child_ = ::fork();
        if (child_ != 0) {
            ::close(go_[0]);
            ::close(answer_[1]);
            ::close(sent_[1]);
            return;
        }
        ::close(go_[1]);
        ::close(answer_[0]);
        ::close(sent_[0]);
        if (uid != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) ::_exit(2);
        char go = 0;
        if (::read(go_[0], &go, 1) != 1) ::_exit(3);
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) ::_exit(4);
        if (::write(fd, request.data(), request.size()) != static_cast<ssize_t>(request.size())) ::_exit(5);
        if (end == ClientEnd::half_closes && ::shutdown(fd, SHUT_WR) != 0) ::_exit(7);
        if (end == ClientEnd::closes_at_once) ::close(fd);
        if (::write(sent_[1], "s", 1) != 1) ::_exit(8);
        if (end == ClientEnd::closes_at_once) ::_exit(0);
        char status[12];
        std::size_t got = 0;
        while (got < sizeof status) {
            const ssize_t n = ::read(fd, status + got, sizeof status - got);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        if (::write(answer_[1], status, got) < 0) ::_exit(6);
        ::_exit(0);
    }
    ClientProcess(const ClientProcess&) = delete;
    ClientProcess& operator=(const ClientProcess&) = delete;
    ~ClientProcess() {
        if (child_ > 0) finish();
    }

    void go() {
        if (::write(go_[1], "g", 1) != 1) ADD_FAILURE() << "the client process did not start";
    }

    // Waits until the client has sent its request and ended its side as told.
    void wait_until_sent() {
        char sent = 0;
        if (::read(sent_[0], &sent, 1) != 1) ADD_FAILURE() << "the client process did not send its request";
    }

    // Waits for the child: the status of the answer it read (0 when it read none), or -1 when it failed.
    int finish() {
        ::close(go_[1]);
        char status[12] = {};
        std::size_t got = 0;
        while (got < sizeof status) {
            const ssize_t n = ::read(answer_[0], status + got, sizeof status - got);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        ::close(answer_[0]);
        ::close(sent_[0]);
        int exit_status = 0;
        ::waitpid(child_, &exit_status, 0);
        child_ = -1;
        if (!WIFEXITED(exit_status) || WEXITSTATUS(exit_status) != 0) return -1;
        return got < sizeof status ? 0 : split_answer(std::string(status, got)).status;
    }

private:
    pid_t child_ = -1;
    int go_[2] = {-1, -1};
    int answer_[2] = {-1, -1};
    int sent_[2] = {-1, -1};
};

}  // namespace tarvek::app::testing

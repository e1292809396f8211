// Local processes that open thousands of connections: every open connection counts against the cap,
// the ones that got their answer and only drain included, so the server never runs out of descriptors
// and a request from this user is still answered at once; and when descriptors do run out, the
// connections already open go on.
#include <arpa/inet.h>
#include <signal.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "apps/desktop/server/client_process_test_support.h"
#include "apps/desktop/server/descriptors_test_support.h"
#include "apps/desktop/server/live_server_test_support.h"
#include "apps/desktop/server/raw_client_test_support.h"
#include "apps/desktop/server/route_test_support.h"

namespace tarvek::app::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A process that opens `count` connections to 127.0.0.1:`port`, sends `request` on each, reads none of
// the answers, says so on its ready pipe and holds them all until it is killed. The child makes only
// system calls: the parent has threads, so nothing else is safe after fork.
class Flooder {
public:
    Flooder(std::uint16_t port, int count, const std::string& request) {
        if (::pipe(ready_) != 0) return;
        child_ = ::fork();
        if (child_ != 0) {
            ::close(ready_[1]);
            return;
        }
        ::close(ready_[0]);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        char opened = 'y';
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
                ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
                opened = 'n';
                break;
            }
        }
        if (::write(ready_[1], &opened, 1) != 1) ::_exit(2);
        for (;;) ::pause();
    }
    Flooder(const Flooder&) = delete;
    Flooder& operator=(const Flooder&) = delete;
    ~Flooder() {
        ::close(ready_[0]);
        if (child_ <= 0) return;
        ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
    }

    // Whether every connection was opened and its request sent.
    bool wait_ready() {
        char opened = 0;
        return ::read(ready_[0], &opened, 1) == 1 && opened == 'y';
    }

private:
    pid_t child_ = -1;
    int ready_[2] = {-1, -1};
};

// How many connections wait in the listener's queue for their accept (its Recv-Q, as ss shows it).
std::size_t accept_queue(std::uint16_t port) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // the column names
    char local_port[8];
    std::snprintf(local_port, sizeof local_port, ":%04X", port);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues;
        fields >> slot >> local >> remote >> state >> queues;
        if (state == "0A" && local.ends_with(local_port)) return std::stoul(queues.substr(queues.find(':') + 1), nullptr, 16);
    }
    return 0;
}

// How long a status request of this user takes, from connect to the answer's end.
std::chrono::microseconds time_status(LiveServer& server, int& status) {
    const auto started = Clock::now();
    status = split_answer(exchange(server.port(), {local_get("/api/v1/status", server.port())})).status;
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started);
}

// Each flooded connection is answered and then drains, its peer holding it open; a process that started
// under the usual soft limit of 1024 descriptors would run out if those were not counted.
TEST(ConnectionFlood, AStatusRequestIsAnsweredAmidThousandsOfAnsweredConnections) {
    LoweredDescriptorLimit usual(1024);
    ServerLimits limits;
    limits.drain_time = 10s;  // the flood's connections would outlast the test
    LiveServer server(limits);
    ASSERT_NE(server.port(), 0);
    const std::string request = "GET /api/v1/connect/poll HTTP/1.1\r\n\r\n";
    std::vector<std::unique_ptr<Flooder>> flooders;
    for (int i = 0; i < 6; ++i) flooders.push_back(std::make_unique<Flooder>(server.port(), 500, request));
    for (auto& flooder : flooders) ASSERT_TRUE(flooder->wait_ready());
    // The server works through the flood's queue first (a server out of descriptors never does).
    for (const auto until = Clock::now() + 5s; accept_queue(server.port()) > 0 && Clock::now() < until;)
        std::this_thread::sleep_for(10ms);
    for (int round = 0; round < 3; ++round) {
        int status = 0;
        const auto took = time_status(server, status);
        EXPECT_EQ(status, 200);
        EXPECT_LT(took, 50ms) << "round " << round << ": " << took.count() << " µs";
    }
}

// The client that waits in the backlog is a process of its own: this one has no descriptor to spare.
TEST(ConnectionFlood, ConnectionsAlreadyOpenGoOnWhileAcceptFails) {
    LiveServer server;
    RawClient open(server.port());
    ASSERT_TRUE(open.send("GET /api/v1/connect/poll HTTP/1.1\r\n"));
    ClientProcess waiting(0, 0, server.port(), "GET /api/v1/connect/poll HTTP/1.1\r\n\r\n", ClientEnd::reads_answer);
    std::this_thread::sleep_for(50ms);  // the open connection is accepted

    DescriptorsExhausted exhausted;
    waiting.go();
    std::this_thread::sleep_for(150ms);  // its accept has failed at least once
    const auto started = Clock::now();
    ASSERT_TRUE(open.send("\r\n"));
    const auto answer = split_answer(open.read_all());
    const auto took = Clock::now() - started;
    EXPECT_EQ(answer.status, 200);
    EXPECT_LT(took, 50ms) << std::chrono::duration_cast<std::chrono::microseconds>(took).count() << " µs";

    exhausted.release();
    EXPECT_EQ(waiting.finish(), 200) << "the waiting client is served once descriptors are free";
}

}  // namespace
}  // namespace tarvek::app::testing

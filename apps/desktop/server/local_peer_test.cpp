#include "apps/desktop/server/local_peer.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>

#include "apps/desktop/backend/open_vault_fixture.h"
#include "apps/desktop/backend/runtime.h"
#include "apps/desktop/server/live_server_test_support.h"
#include "apps/desktop/server/raw_client_test_support.h"
#include "apps/desktop/server/route_test_support.h"

namespace tarvek::app::testing {
namespace {

namespace asio = boost::asio;
using asio::ip::make_address;
using asio::ip::tcp;

TEST(LocalPeer, LoopbackAddresses) {
    struct Case {
        const char* address;
        bool loopback;
    };
    for (const auto& [address, loopback] : {Case{"127.0.0.1", true}, Case{"127.200.3.4", true}, Case{"::1", true},
                                            Case{"::ffff:127.0.0.1", true}, Case{"192.168.1.20", false},
                                            Case{"10.0.0.1", false}, Case{"::ffff:192.168.1.20", false}, Case{"fe80::1", false}})
        EXPECT_EQ(is_loopback_address(make_address(address)), loopback) << address;
}

// A real connection on loopback, both ends in this process: both sockets belong to this user.
class PeerOwner : public ::testing::Test {
protected:
    void SetUp() override {
        acceptor.open(tcp::v4());
        acceptor.bind({make_address("127.0.0.1"), 0});
        acceptor.listen();
        client.connect(acceptor.local_endpoint());
        acceptor.accept(server);
    }

    asio::io_context io;
    tcp::acceptor acceptor{io};
    tcp::socket client{io};
    tcp::socket server{io};
};

TEST_F(PeerOwner, FindsTheSocketAtThePeersEnd) {
    EXPECT_TRUE(peer_is_same_user(server.local_endpoint(), server.remote_endpoint()));
    EXPECT_TRUE(peer_is_same_user(client.local_endpoint(), client.remote_endpoint()));
}

TEST_F(PeerOwner, ALookupThatFindsNoSocketIsNotTheSameUser) {
    const auto local = server.local_endpoint();
    const auto peer = server.remote_endpoint();
    EXPECT_FALSE(peer_is_same_user(local, {peer.address(), static_cast<unsigned short>(peer.port() ^ 1)}));
    EXPECT_FALSE(peer_is_same_user(local, {make_address("127.0.0.5"), peer.port()}));
    EXPECT_FALSE(peer_is_same_user({local.address(), static_cast<unsigned short>(local.port() ^ 1)}, peer));
    EXPECT_FALSE(peer_is_same_user(local, {make_address("::1"), peer.port()}));
}

// The local-only routes as another account on the computer meets them: a client process of its own,
// started as that user (root only: only root can start one).
class OtherAccounts : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root to start a client as another user";
        const passwd* nobody = ::getpwnam("nobody");
        if (nobody == nullptr) GTEST_SKIP() << "no user 'nobody' on this system";
        nobody_uid = nobody->pw_uid;
        nobody_gid = nobody->pw_gid;
        backend::open_without_derivation(*server.state, backend::named_vault("Casa", 1));
    }

    // The status line of the answer a client started as `uid` gets (0: this process's own user). The
    // child makes only system calls: the parent has threads, so nothing else is safe after fork.
    int status_as(uid_t uid, gid_t gid, const std::string& target) {
        const std::string request = local_get(target, server.port());
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(server.port());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int answer_pipe[2];
        if (::pipe(answer_pipe) != 0) return -1;
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(answer_pipe[0]);
            if (uid != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) ::_exit(2);
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) ::_exit(3);
            if (::write(fd, request.data(), request.size()) != static_cast<ssize_t>(request.size())) ::_exit(4);
            char status[12];
            std::size_t got = 0;
            while (got < sizeof status) {
                const ssize_t n = ::read(fd, status + got, sizeof status - got);
                if (n <= 0) break;
                got += static_cast<std::size_t>(n);
            }
            if (::write(answer_pipe[1], status, got) < 0) ::_exit(5);
            ::_exit(0);
        }
        ::close(answer_pipe[1]);
        char status[12] = {};
        std::size_t got = 0;
        while (got < sizeof status) {
            const ssize_t n = ::read(answer_pipe[0], status + got, sizeof status - got);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        ::close(answer_pipe[0]);
        int exit_status = 0;
        ::waitpid(child, &exit_status, 0);
        if (!WIFEXITED(exit_status) || WEXITSTATUS(exit_status) != 0 || got < 12) return -1;
        return split_answer(std::string(status, got)).status;
    }

    LiveServer server;
    uid_t nobody_uid = 0;
    gid_t nobody_gid = 0;
};

TEST_F(OtherAccounts, GetTheNotFoundAnswerOnEveryLocalOnlyRoute) {
    for (const char* target : {"/api/v1/status", "/api/v1/logins?url=https%3A%2F%2Fsite0.example", "/api/v1/connect/session"}) {
        EXPECT_EQ(status_as(0, 0, target), 200) << target << " as this user";
        EXPECT_EQ(status_as(nobody_uid, nobody_gid, target), 404) << target << " as nobody";
    }
    // The phone's routes do not ask who is calling.
    EXPECT_EQ(status_as(nobody_uid, nobody_gid, "/api/v1/connect/poll"), 200);
}

// A peer the kernel does not know (the lookup finds no socket) is not trusted either.
TEST(LocalPeer, ALoopbackPeerWhoseOwnerCannotBeFoundGetsNotFound) {
    core::testing::ScratchFolder dir;
    backend::Runtime runtime(2, 1);
    tcp::acceptor acceptor(runtime.io_context(), {make_address("127.0.0.1"), 0});
    const auto port = acceptor.local_endpoint().port();
    auto state = backend::make_app_state(dir.path(), port);
    auto shared = std::make_shared<ServerShared>(state, [] { return std::string(test_lan_address); }, "", short_limits());
    auto ask_as = [&](const tcp::endpoint* claimed_peer) {
        RawClient client(port);
        tcp::socket socket(asio::make_strand(runtime.io_context()));
        acceptor.accept(socket);
        const auto peer = claimed_peer ? *claimed_peer : socket.remote_endpoint();
        start_connection(std::move(socket), peer, shared);
        client.send(local_get("/api/v1/status", port));
        return split_answer(client.read_all()).status;
    };
    EXPECT_EQ(ask_as(nullptr), 200);
    const tcp::endpoint unknown{make_address("127.0.0.5"), 40000};
    EXPECT_EQ(ask_as(&unknown), 404);
    close_all_connections(*shared);
    runtime.stop();
}

}  // namespace
}  // namespace tarvek::app::testing

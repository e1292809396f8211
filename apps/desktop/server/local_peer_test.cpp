#include "apps/desktop/server/local_peer.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string_view>
#include <thread>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>

#include "apps/desktop/backend/open_vault_fixture.h"
#include "apps/desktop/backend/runtime.h"
#include "apps/desktop/server/client_process_test_support.h"
#include "apps/desktop/server/descriptors_test_support.h"
#include "apps/desktop/server/live_server_test_support.h"
#include "apps/desktop/server/raw_client_test_support.h"
#include "apps/desktop/server/route_test_support.h"

namespace tarvek::app::testing {
namespace {

namespace asio = boost::asio;
using asio::ip::make_address;
using asio::ip::tcp;
using namespace std::chrono_literals;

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

// Another account exists to play the other user (root only: only root can start a client as one).
class AsAnotherAccount : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root to start a client as another user";
        const passwd* nobody = ::getpwnam("nobody");
        if (nobody == nullptr) GTEST_SKIP() << "no user 'nobody' on this system";
        nobody_uid = nobody->pw_uid;
        nobody_gid = nobody->pw_gid;
    }

    uid_t nobody_uid = 0;
    gid_t nobody_gid = 0;
};

// The owner is asked of the kernel while the client may already be gone. A client that closed its
// socket leaves an entry owned by no process, which the kernel reports as root's: when the program
// runs as root, that entry must not pass for its own user. A client that only shut its sending side
// still holds its socket.
class OwnerOfAClientThatEnded : public AsAnotherAccount {
protected:
    // Whether the lookup passes the client of `uid`, made when the client has ended as told and, with
    // `server_closes`, after the server's end has read the request and closed too (a time-wait entry).
    bool lookup_passes(uid_t uid, gid_t gid, ClientEnd end, bool server_closes) {
        asio::io_context io;
        tcp::acceptor acceptor(io, {make_address("127.0.0.1"), 0});
        ClientProcess client(uid, gid, acceptor.local_endpoint().port(), "GET / HTTP/1.1\r\n\r\n", end);
        client.go();
        if (end == ClientEnd::closes_at_once) client.finish();
        if (end == ClientEnd::half_closes) client.wait_until_sent();
        tcp::socket server(io);
        acceptor.accept(server);
        const auto local = server.local_endpoint();
        const auto peer = server.remote_endpoint();
        if (server_closes) {
            char request[64];
            boost::system::error_code ignored;
            server.read_some(asio::buffer(request), ignored);
            server.close();
            std::this_thread::sleep_for(50ms);
        }
        const bool passes = peer_is_same_user(local, peer);
        if (server.is_open()) asio::write(server, asio::buffer(std::string_view("HTTP/1.1 200 OK\r\n\r\n")));
        return passes;
    }
};

TEST_F(OwnerOfAClientThatEnded, PassesOnlyForASocketThisUsersProcessStillHolds) {
    struct Case {
        const char* name;
        bool own_user;
        ClientEnd end;
        bool server_closes;
        bool passes;
    };
    const Case cases[] = {
        {"own_user_open", true, ClientEnd::reads_answer, false, true},
        {"other_user_open", false, ClientEnd::reads_answer, false, false},
        {"own_user_half_closed", true, ClientEnd::half_closes, false, true},
        {"other_user_half_closed", false, ClientEnd::half_closes, false, false},
        {"own_user_closed", true, ClientEnd::closes_at_once, false, false},
        {"other_user_closed", false, ClientEnd::closes_at_once, false, false},
        {"own_user_in_time_wait", true, ClientEnd::closes_at_once, true, false},
        {"other_user_in_time_wait", false, ClientEnd::closes_at_once, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lookup_passes(c.own_user ? 0 : nobody_uid, c.own_user ? 0 : nobody_gid, c.end, c.server_closes), c.passes)
            << c.name;
    }
}

// A client on an IPv6 socket that dials ::ffff:127.0.0.1 holds the same connection as an IPv4 one.
TEST_F(PeerOwner, AnIpv6SocketDiallingTheMappedLoopbackIsFound) {
    tcp::socket mapped_client(io);
    mapped_client.connect({make_address("::ffff:127.0.0.1"), acceptor.local_endpoint().port()});
    tcp::socket mapped_server(io);
    acceptor.accept(mapped_server);
    EXPECT_TRUE(mapped_server.remote_endpoint().address().is_v4());
    EXPECT_TRUE(peer_is_same_user(mapped_server.local_endpoint(), mapped_server.remote_endpoint()));
}

TEST(LocalPeer, ASameUserClientOnAnIpv6SocketIsServed) {
    LiveServer server;
    for (const Dial dial : {Dial::ipv4, Dial::ipv4_mapped}) {
        RawClient client(server.port(), dial);
        ASSERT_TRUE(client.connected());
        client.send(local_get("/api/v1/status", server.port()));
        EXPECT_EQ(split_answer(client.read_all()).status, 200) << (dial == Dial::ipv4 ? "ipv4" : "ipv4_mapped");
    }
}

// The local-only routes as another account on the computer meets them: a client process of its own.
class OtherAccounts : public AsAnotherAccount {
protected:
    void SetUp() override {
        AsAnotherAccount::SetUp();
        if (IsSkipped()) return;
        backend::open_without_derivation(*server.state, backend::named_vault("Casa", 1));
    }

    int status_as(uid_t uid, gid_t gid, const std::string& target) {
        ClientProcess client(uid, gid, server.port(), local_get(target, server.port()), ClientEnd::reads_answer);
        client.go();
        return client.finish();
    }

    LiveServer server;
};

TEST_F(OtherAccounts, GetTheNotFoundAnswerOnEveryLocalOnlyRoute) {
    for (const char* target : {"/api/v1/status", "/api/v1/logins?url=https%3A%2F%2Fsite0.example", "/api/v1/connect/session"}) {
        EXPECT_EQ(status_as(0, 0, target), 200) << target << " as this user";
        EXPECT_EQ(status_as(nobody_uid, nobody_gid, target), 404) << target << " as nobody";
    }
    // The phone's routes do not ask who is calling.
    EXPECT_EQ(status_as(nobody_uid, nobody_gid, "/api/v1/connect/poll"), 200);
}

// A client of another account that closed before the server could accept it (its descriptors used up):
// by the time the server looks, the client's socket is an entry the kernel reports as root's.
TEST_F(OtherAccounts, ACloseBeforeTheAcceptDoesNotPassForTheProgramsUser) {
    const std::string request = local_get("/api/v1/connect/session", server.port());
    for (int attempt = 0; attempt < 4; ++attempt) {
        *server.state->connect_session.lock() = std::nullopt;
        ClientProcess client(nobody_uid, nobody_gid, server.port(), request, ClientEnd::closes_at_once);
        DescriptorsExhausted exhausted;
        client.go();
        EXPECT_EQ(client.finish(), 0);
        std::this_thread::sleep_for(50ms);
        exhausted.release();
        // The server accepts within its pause after a failed accept; a session request served would make a session.
        std::this_thread::sleep_for(400ms);
        EXPECT_FALSE(server.state->connect_session.read()->has_value()) << "served to nobody, attempt " << attempt;
    }
    // This user's own request, made the same way with the socket kept open, is served.
    ClientProcess own(0, 0, server.port(), request, ClientEnd::reads_answer);
    DescriptorsExhausted exhausted;
    own.go();
    std::this_thread::sleep_for(50ms);
    exhausted.release();
    EXPECT_EQ(own.finish(), 200);
    EXPECT_TRUE(server.state->connect_session.read()->has_value());
}

// A client that shuts its sending side right after its request, as a short script may: by the time the
// server accepts it (its descriptors used up until then), its socket is in FIN-WAIT, still held by the
// client's process. This user's is served; another account's is not.
TEST_F(OtherAccounts, AClientHalfClosedBeforeTheAcceptIsServedOnlyAsThisUser) {
    struct Case {
        const char* name;
        uid_t uid;
        gid_t gid;
        int status;
    };
    for (const auto& c : {Case{"this_user", 0, 0, 200}, Case{"nobody", nobody_uid, nobody_gid, 404}}) {
        for (const char* target : {"/api/v1/status", "/api/v1/logins?url=https%3A%2F%2Fsite0.example", "/api/v1/connect/session"}) {
            ClientProcess client(c.uid, c.gid, server.port(), local_get(target, server.port()), ClientEnd::half_closes);
            DescriptorsExhausted exhausted;
            client.go();
            client.wait_until_sent();
            exhausted.release();
            EXPECT_EQ(client.finish(), c.status) << c.name << " " << target;
        }
    }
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

/*
 * Checks the server from outside, over real loopback sockets, mostly by comparing answers byte for
 * byte. The table of wire cases shares one LiveServer, while the LocalServer tests start their
 * own, so limits and open connections of one do not affect another. One test reads /proc to see
 * which sockets a child process inherits. The last test skips the listener and calls
 * start_connection itself, because only there can it choose the peer address.
 */
#include "apps/desktop/server/local_server.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <set>
#include <sstream>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>

#include "apps/desktop/backend/commands/connect_commands.h"
#include "apps/desktop/backend/runtime.h"
#include "apps/desktop/server/live_server_test_support.h"
#include "apps/desktop/server/raw_client_test_support.h"
#include "apps/desktop/server/route_test_support.h"
#include "core/testing/case_name.h"
#include "core/testing/socket_links.h"

namespace tarvek::app::testing {
namespace {

using namespace std::chrono_literals;
using core::testing::socket_links;

// Every JSON answer: never cached, never sniffed, and no cross-origin header unless one is granted.
std::string json_bytes(int status, const std::string& body) {
    // The reason phrase is "OK" whatever the status, so not_found begins "HTTP/1.1 404 OK". size()
    // counts bytes, as Content-Length must: the "ã" of a message counts as two.
    return "HTTP/1.1 " + std::to_string(status) +
           " OK\r\nContent-Type: application/json; charset=utf-8\r\nCache-Control: no-store\r\n"
           "X-Content-Type-Options: nosniff\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Expected alike for unknown paths, wrong methods and routes refused to the caller, so the answer
// does not tell which it was.
const std::string not_found = json_bytes(404, R"({"error": "Endpoint não encontrado"})");

// The granted origin is the one the request sent, and Vary: Origin keeps a cache from reusing the
// answer for another origin.
const std::string extension_preflight =
    "HTTP/1.1 204 No Content\r\nAccess-Control-Allow-Origin: chrome-extension://abc\r\nVary: Origin\r\n"
    "Access-Control-Allow-Methods: GET, POST, OPTIONS\r\nAccess-Control-Allow-Headers: Content-Type, Authorization\r\n"
    "Content-Length: 0\r\nConnection: close\r\n\r\n";

// The shared server has no pairing session, so a request gets this answer only after its three
// parameters were read. That makes it the sign that the body arrived whole.
const std::string no_session_pairing = json_bytes(400, R"({"success": false, "message": "Sessão de pareamento inválida ou expirada."})");

// `pieces` holds the request's bytes, cut where the case wants the split; an empty `answer` means
// that nothing comes back.
struct WireCase {
    const char* name;
    std::vector<std::string> pieces;
    std::string answer;
};

// One server serves the whole table, so a case must not leave state, such as a pending session,
// that would change a later answer.
class Wire : public ::testing::TestWithParam<WireCase> {
protected:
    static void SetUpTestSuite() { server = new LiveServer(); }
    static void TearDownTestSuite() { delete server; }
    static LiveServer* server;
};
LiveServer* Wire::server = nullptr;

TEST_P(Wire, RequestBytesGiveAnswerBytes) {
    ASSERT_NE(server->port(), 0);
    EXPECT_EQ(exchange(server->port(), GetParam().pieces, 30ms), GetParam().answer);
}

// The three parameters that pair_route insists on. The secret "x" is no valid key, but the missing
// session ends the request before it is parsed.
const std::string pair_body = R"({"session_id":"s","device_id":"d","device_secret":"x"})";

// body_split_in_two cuts pair_body after 18 bytes, the length of {"session_id":"s", with its
// comma, so substr(18) is exactly the rest. In the last case no Content-Length is given: the body
// is only what came with the head, here nothing, and the later piece is not read as parameters. A
// request line without a version is still served, but a method without a path gets no answer.
const WireCase wire_cases[] = {
    {"preflight_for_an_extension", {"OPTIONS /api/v1/logins HTTP/1.1\r\nOrigin: chrome-extension://abc\r\n\r\n"},
     extension_preflight},
    {"preflight_for_a_web_page", {"OPTIONS /api/v1/logins HTTP/1.1\r\nOrigin: https://x\r\n\r\n"}, not_found},
    {"preflight_without_origin", {"OPTIONS /api/v1/status HTTP/1.1\r\n\r\n"}, not_found},
    {"preflight_of_a_phone_route_for_an_extension",
     {"OPTIONS /api/v1/connect/pair HTTP/1.1\r\nOrigin: chrome-extension://abc\r\n\r\n"}, not_found},
    {"other_method", {"DELETE /api/v1/status HTTP/1.1\r\n\r\n"}, not_found},
    {"lower_case_method", {"get /api/v1/connect/poll HTTP/1.1\r\n\r\n"}, not_found},
    {"trailing_slash", {"GET /api/v1/connect/poll/ HTTP/1.1\r\n\r\n"}, not_found},
    {"unknown_path", {"GET /x HTTP/1.1\r\n\r\n"}, not_found},
    {"post_of_a_get_route", {"POST /api/v1/connect/poll HTTP/1.1\r\n\r\n"}, not_found},
    {"no_protocol_version", {"GET /api/v1/connect/poll\r\n\r\n"},
     json_bytes(200, R"({"approved":false,"expired":true,"unlocked":false})")},
    {"method_alone_gets_no_answer", {"GET\r\n\r\n"}, ""},
    {"bare_line_feeds_body_found", {"POST /api/v1/connect/pair HTTP/1.1\nContent-Length: " + std::to_string(pair_body.size()) + "\n\n" + pair_body},
     no_session_pairing},
    {"head_split_in_two", {"POST /api/v1/connect/pa", "ir HTTP/1.1\r\nContent-Length: " + std::to_string(pair_body.size()) + "\r\n\r\n" + pair_body},
     no_session_pairing},
    {"body_in_a_second_segment", {"POST /api/v1/connect/pair HTTP/1.1\r\nContent-Length: " + std::to_string(pair_body.size()) + "\r\n\r\n", pair_body},
     no_session_pairing},
    {"body_split_in_two", {"POST /api/v1/connect/pair HTTP/1.1\r\nContent-Length: " + std::to_string(pair_body.size()) + "\r\n\r\n{\"session_id\":\"s\",",
                           pair_body.substr(18)},
     no_session_pairing},
    {"body_without_length_is_what_came_with_the_head", {"POST /api/v1/connect/pair HTTP/1.1\r\n\r\n", pair_body},
     json_bytes(400, R"({"success": false, "message": "Parâmetros incompletos para pareamento."})")},
};

INSTANTIATE_TEST_SUITE_P(All, Wire, ::testing::ValuesIn(wire_cases),
                         core::testing::case_name);

TEST(LocalServer, WritesTheStartLine) {
    LiveServer server;
    ASSERT_NE(server.port(), 0);
    // The line must carry the port that was bound, which bind reads back from the socket.
    EXPECT_EQ(server.notices.str(), "Tarvek Connect & Extension Server iniciado em 127.0.0.1:" + std::to_string(server.port()) + "\n");
    EXPECT_EQ(server.state->server_port, server.port());
}

// SO_REUSEADDR does not let two sockets listen on the same address and port on Linux, so the
// second bind fails while `first` is alive.
TEST(LocalServer, PortTakenWritesTheFailureLine) {
    LiveServer first;
    backend::Runtime runtime(1, 1);
    auto options = loopback_options();
    options.port = first.port();
    ::testing::internal::CaptureStderr();
    const auto second = LocalServer::bind(runtime.io_context(), options);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(second);
    // 98 is EADDRINUSE on Linux, so this text ties the test to that platform.
    EXPECT_EQ(errors, "Falha ao iniciar Tarvek Local Server na porta " + std::to_string(first.port()) +
                          ": Address already in use (os error 98)\n");
}

TEST(LocalServer, LocalOnlyRouteNeedsTheLoopbackHostWithThePort) {
    LiveServer server;
    EXPECT_EQ(split_answer(exchange(server.port(), {"GET /api/v1/status HTTP/1.1\r\n" + server.host_line() + "\r\n"})).status, 200);
    // The host is right but the port is not. Should the system have given this server port 48520,
    // the same header would be correct, so the normal answer is expected instead.
    EXPECT_EQ(exchange(server.port(), {"GET /api/v1/status HTTP/1.1\r\nHost: 127.0.0.1:48520\r\n\r\n"}),
              server.port() == 48520 ? exchange(server.port(), {"GET /api/v1/status HTTP/1.1\r\n" + server.host_line() + "\r\n"})
                                     : not_found);
    // A web page whose domain resolves to loopback still sends its own name in Host, so the right
    // port alone must not be enough.
    EXPECT_EQ(exchange(server.port(), {"GET /api/v1/logins?url=a HTTP/1.1\r\nHost: rebound.example:" +
                                       std::to_string(server.port()) + "\r\n\r\n"}),
              not_found);
}

// 37 bytes sent 5 ms apart take at least 185 ms, so the head has to be put together from many
// small reads.
TEST(LocalServer, SlowHeadWithinTheDeadlineIsServed) {
    LiveServer server;
    RawClient client(server.port());
    const std::string request = "GET /api/v1/connect/poll HTTP/1.1\r\n\r\n";
    for (char c : request) {
        client.send(std::string(1, c));
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(split_answer(client.read_all()).status, 200);
}

TEST(LocalServer, SilentAndUnfinishedConnectionsCloseAtTheDeadline) {
    LiveServer server;
    RawClient silent(server.port());
    RawClient unfinished(server.port());
    // Stops before the blank line that ends the head, and sending stays open, so the server can
    // only wait for more.
    unfinished.send("GET /api/v1/connect/poll HTTP/1.1\r\nHost: x\r\n");
    // 5 s is the test's patience, not the server's deadline, which has to be shorter for this to
    // pass.
    EXPECT_TRUE(silent.closed_within(5s));
    EXPECT_TRUE(unfinished.closed_within(5s));
    // The server still serves after them.
    EXPECT_EQ(split_answer(exchange(server.port(), {"GET /api/v1/connect/poll HTTP/1.1\r\n\r\n"})).status, 200);
}

TEST(LocalServer, PeerThatSendsNothingAndClosesGetsNoAnswer) {
    LiveServer server;
    RawClient client(server.port());
    // The server meets the end of input before any request byte, so there is nothing to answer.
    client.shutdown_sending();
    EXPECT_TRUE(client.closed_within(5s));
}

TEST(LocalServer, AtTheCapTheOldestUnfinishedConnectionIsDropped) {
    ServerLimits limits;
    limits.max_connections = 3;
    // Far longer than the test needs, so a connection that closes was dropped by the cap and not
    // by the deadline.
    limits.read_deadline = 30s;
    LiveServer server(limits);
    RawClient oldest(server.port());
    RawClient second(server.port());
    RawClient third(server.port());
    // Give the listener time to register the three before the fourth arrives.
    for (int i = 0; i < 100; ++i) {
        // Each exchange opens one more connection, and with three held open that passes the cap. A
        // client's connect can finish before the server has accepted it, so this repeats until the
        // oldest is seen to close.
        if (split_answer(exchange(server.port(), {"GET /api/v1/connect/poll HTTP/1.1\r\n\r\n"})).status != 200) break;
        if (oldest.closed_within(20ms)) break;
    }
    EXPECT_TRUE(oldest.closed());
    // One connection too many costs one old connection; the newest of the three must stay open.
    EXPECT_FALSE(third.closed_within(100ms));
    // The dropped connection left room for one more, so this request fits within the cap of 3.
    EXPECT_EQ(split_answer(exchange(server.port(), {"GET /api/v1/connect/poll HTTP/1.1\r\n\r\n"})).status, 200);
}

// The head lacks its blank line, but the end of input completes it. Compare the unfinished client
// above, which keeps its sending side open and is closed at the deadline.
TEST(LocalServer, HalfClosedRequestIsStillAnswered) {
    LiveServer server;
    RawClient client(server.port());
    client.send("GET /api/v1/connect/poll HTTP/1.1\r\n");
    client.shutdown_sending();
    EXPECT_EQ(split_answer(client.read_all()).status, 200);
}

// Builds the text that a socket's link has under /proc/<pid>/fd. The inode number is the same in
// every process that holds the socket, so links of two processes can be compared.
std::string socket_link_of(int fd) {
    struct stat info {};
    ::fstat(fd, &info);
    return "socket:[" + std::to_string(info.st_ino) + "]";
}

// A process this one starts (as the window's web view starts its helpers) must not keep the server's
// port or a connection open: they would outlive us and hold the port against the next start.
TEST(LocalServer, AChildProcessHoldsNoSocketOfTheServer) {
    LiveServer server;
    RawClient client(server.port());
    client.send("GET /api/v1/connect/poll HTTP/1.1\r\n");  // an open connection, head unfinished
    std::set<std::string> servers;
    // Waits up to 500 times 10 ms, about 5 s, for the server to accept the client; until then only
    // the listener shows.
    for (int i = 0; i < 500 && servers.size() < 2; ++i) {
        servers = socket_links("/proc/self/fd");
        // Client and server live in this one process, so the client's own socket has to be taken
        // out of the set.
        servers.erase(socket_link_of(client.fd()));
        if (servers.size() < 2) std::this_thread::sleep_for(10ms);
    }
    ASSERT_GE(servers.size(), 2u) << "the listener and the accepted connection";

    pid_t child = 0;
    char sleep_path[] = "/bin/sleep";
    // Long enough for the child to be alive while its descriptors are read; it is killed right
    // after.
    char seconds[] = "30";
    char* argv[] = {sleep_path, seconds, nullptr};
    // Without file actions the child inherits each descriptor that lacks close-on-exec. In glibc
    // the call returns once the child has run exec, so the flag has already had its effect when
    // the links are read.
    ASSERT_EQ(::posix_spawn(&child, sleep_path, nullptr, nullptr, argv, environ), 0);
    const auto inherited = socket_links("/proc/" + std::to_string(child) + "/fd");
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(inherited.contains(socket_link_of(client.fd()))) << "the test's own socket shows the check can see one";
    for (const auto& link : servers) EXPECT_FALSE(inherited.contains(link)) << link;
}

// A LAN phone: the connection handler is given the peer address a LAN client would have.
TEST(Connection, LanPeerGets404ForLocalOnlyRoutesOnly) {
    core::testing::ScratchFolder dir;
    backend::Runtime runtime(2, 1);
    auto state = backend::make_app_state(dir.path());
    // The page template is a single placeholder, so the body of /mobile is just the session mode
    // and easy to compare.
    auto shared = std::make_shared<ServerShared>(state, [] { return std::string(test_lan_address); }, "{{SESSION_MODE}}",
                                                 short_limits());
    boost::asio::ip::tcp::acceptor acceptor(runtime.io_context(), {boost::asio::ip::make_address("127.0.0.1"), 0});
    const auto port = acceptor.local_endpoint().port();
    // The connect completes in the kernel's queue before accept is called, so one thread can play
    // both sides without blocking itself.
    auto ask_as_phone = [&](const std::string& request) {
        RawClient client(port);
        boost::asio::ip::tcp::socket socket(boost::asio::make_strand(runtime.io_context()));
        acceptor.accept(socket);
        start_connection(std::move(socket), {boost::asio::ip::make_address("192.168.1.20"), 50000}, shared);
        client.send(request);
        return client.read_all();
    };
    // The header a local caller would send. From a LAN peer it must not open the local-only
    // routes.
    const std::string host = "Host: 127.0.0.1:48520\r\n";
    EXPECT_EQ(ask_as_phone("GET /api/v1/status HTTP/1.1\r\n" + host + "\r\n"), not_found);
    EXPECT_EQ(ask_as_phone("GET /api/v1/logins?url=a HTTP/1.1\r\n" + host + "\r\n"), not_found);
    EXPECT_EQ(ask_as_phone("GET /api/v1/connect/session HTTP/1.1\r\n" + host + "\r\n"), not_found);
    // The phone's own routes must still answer the same peer, without any Host header.
    EXPECT_EQ(split_answer(ask_as_phone("GET /api/v1/connect/poll HTTP/1.1\r\n\r\n")).status, 200);
    EXPECT_EQ(split_answer(ask_as_phone("GET /mobile?mode=unlock HTTP/1.1\r\n\r\n")).body, "unlock");
    close_all_connections(*shared);
    runtime.stop();
}

}  // namespace
}  // namespace tarvek::app::testing

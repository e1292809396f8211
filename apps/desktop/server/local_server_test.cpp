#include "apps/desktop/server/local_server.h"

#include <gtest/gtest.h>

#include <sstream>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>

#include "apps/desktop/backend/commands/connect_commands.h"
#include "apps/desktop/backend/runtime.h"
#include "apps/desktop/server/live_server_test_support.h"
#include "apps/desktop/server/raw_client_test_support.h"
#include "apps/desktop/server/route_test_support.h"

namespace tarvek::app::testing {
namespace {

using namespace std::chrono_literals;

const std::string not_found =
    "HTTP/1.1 404 OK\r\nContent-Type: application/json; charset=utf-8\r\nAccess-Control-Allow-Origin: *\r\n"
    "Access-Control-Allow-Methods: GET, POST, OPTIONS\r\nAccess-Control-Allow-Headers: *\r\nContent-Length: 37\r\n"
    "Connection: close\r\n\r\n{\"error\": \"Endpoint não encontrado\"}";

const std::string preflight =
    "HTTP/1.1 204 No Content\r\nAccess-Control-Allow-Origin: *\r\nAccess-Control-Allow-Methods: GET, POST, OPTIONS\r\n"
    "Access-Control-Allow-Headers: Content-Type, Authorization\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

std::string json_bytes(int status, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) +
           " OK\r\nContent-Type: application/json; charset=utf-8\r\nAccess-Control-Allow-Origin: *\r\n"
           "Access-Control-Allow-Methods: GET, POST, OPTIONS\r\nAccess-Control-Allow-Headers: *\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

const std::string no_session_pairing = json_bytes(400, R"({"success": false, "message": "Sessão de pareamento inválida ou expirada."})");

struct WireCase {
    const char* name;
    std::vector<std::string> pieces;
    std::string answer;
};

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

const std::string pair_body = R"({"session_id":"s","device_id":"d","device_secret":"x"})";

const WireCase wire_cases[] = {
    {"preflight_any_path", {"OPTIONS /nowhere HTTP/1.1\r\n\r\n"}, preflight},
    {"preflight_local_only_path_from_anyone", {"OPTIONS /api/v1/logins HTTP/1.1\r\nOrigin: https://x\r\n\r\n"}, preflight},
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
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LocalServer, WritesTheStartLine) {
    LiveServer server;
    ASSERT_NE(server.port(), 0);
    EXPECT_EQ(server.notices.str(), "Tarvek Connect & Extension Server iniciado em 127.0.0.1:" + std::to_string(server.port()) + "\n");
    EXPECT_EQ(server.state->server_port, server.port());
}

TEST(LocalServer, PortTakenWritesTheFailureLine) {
    LiveServer first;
    backend::Runtime runtime(1, 1);
    auto options = loopback_options();
    options.port = first.port();
    ::testing::internal::CaptureStderr();
    const auto second = LocalServer::bind(runtime.io_context(), options);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(second);
    EXPECT_EQ(errors, "Falha ao iniciar Tarvek Local Server na porta " + std::to_string(first.port()) +
                          ": Address already in use (os error 98)\n");
}

TEST(LocalServer, LocalOnlyRouteNeedsTheLoopbackHostWithThePort) {
    LiveServer server;
    EXPECT_EQ(split_answer(exchange(server.port(), {"GET /api/v1/status HTTP/1.1\r\n" + server.host_line() + "\r\n"})).status, 200);
    EXPECT_EQ(exchange(server.port(), {"GET /api/v1/status HTTP/1.1\r\nHost: 127.0.0.1:48520\r\n\r\n"}),
              server.port() == 48520 ? exchange(server.port(), {"GET /api/v1/status HTTP/1.1\r\n" + server.host_line() + "\r\n"})
                                     : not_found);
    EXPECT_EQ(exchange(server.port(), {"GET /api/v1/logins?url=a HTTP/1.1\r\nHost: rebound.example:" +
                                       std::to_string(server.port()) + "\r\n\r\n"}),
              not_found);
}

TEST(LocalServer, RequestOverTheCapIsReadFromItsFirstBytesAndStillAnswered) {
    LiveServer server;
    const auto session = backend::create_connect_session(*server.state, "pair", [] { return std::string("127.0.0.1"); },
                                                         std::chrono::system_clock::now());
    const std::string body = "{\"pad\":\"" + std::string(20000, 'x') + "\"}";
    RawClient client(server.port());
    client.send("POST /api/v1/connect/approve?session_id=" + session.session_id + " HTTP/1.1\r\nContent-Length: " +
                std::to_string(body.size()) + "\r\n\r\n");
    client.send(body);
    const auto answer = client.read_all();
    EXPECT_EQ(answer, json_bytes(200, R"({"message":"Desbloqueio autorizado!","success":true})"));
    EXPECT_FALSE(client.reset()) << "the answer must not be lost to a reset";
}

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
    unfinished.send("GET /api/v1/connect/poll HTTP/1.1\r\nHost: x\r\n");
    EXPECT_TRUE(silent.closed_within(5s));
    EXPECT_TRUE(unfinished.closed_within(5s));
    // The server still serves after them.
    EXPECT_EQ(split_answer(exchange(server.port(), {"GET /api/v1/connect/poll HTTP/1.1\r\n\r\n"})).status, 200);
}

TEST(LocalServer, PeerThatSendsNothingAndClosesGetsNoAnswer) {
    LiveServer server;
    RawClient client(server.port());
    client.shutdown_sending();
    EXPECT_TRUE(client.closed_within(5s));
}

TEST(LocalServer, AtTheCapTheOldestUnfinishedConnectionIsDropped) {
    ServerLimits limits;
    limits.max_connections = 3;
    limits.read_deadline = 30s;
    LiveServer server(limits);
    RawClient oldest(server.port());
    RawClient second(server.port());
    RawClient third(server.port());
    // Give the listener time to register the three before the fourth arrives.
    for (int i = 0; i < 100; ++i) {
        if (split_answer(exchange(server.port(), {"GET /api/v1/connect/poll HTTP/1.1\r\n\r\n"})).status != 200) break;
        if (oldest.closed_within(20ms)) break;
    }
    EXPECT_TRUE(oldest.closed());
    EXPECT_FALSE(third.closed_within(100ms));
    EXPECT_EQ(split_answer(exchange(server.port(), {"GET /api/v1/connect/poll HTTP/1.1\r\n\r\n"})).status, 200);
}

TEST(LocalServer, HalfClosedRequestIsStillAnswered) {
    LiveServer server;
    RawClient client(server.port());
    client.send("GET /api/v1/connect/poll HTTP/1.1\r\n");
    client.shutdown_sending();
    EXPECT_EQ(split_answer(client.read_all()).status, 200);
}

// A LAN phone: the connection handler is given the peer address a LAN client would have.
TEST(Connection, LanPeerGets404ForLocalOnlyRoutesOnly) {
    core::testing::ScratchFolder dir;
    backend::Runtime runtime(2, 1);
    auto state = backend::make_app_state(dir.path());
    auto shared = std::make_shared<ServerShared>(state, [] { return std::string(test_lan_address); }, "{{SESSION_MODE}}",
                                                 short_limits());
    boost::asio::ip::tcp::acceptor acceptor(runtime.io_context(), {boost::asio::ip::make_address("127.0.0.1"), 0});
    const auto port = acceptor.local_endpoint().port();
    auto ask_as_phone = [&](const std::string& request) {
        RawClient client(port);
        boost::asio::ip::tcp::socket socket(boost::asio::make_strand(runtime.io_context()));
        acceptor.accept(socket);
        start_connection(std::move(socket), boost::asio::ip::make_address("192.168.1.20"), shared);
        client.send(request);
        return client.read_all();
    };
    const std::string host = "Host: 127.0.0.1:48520\r\n";
    EXPECT_EQ(ask_as_phone("GET /api/v1/status HTTP/1.1\r\n" + host + "\r\n"), not_found);
    EXPECT_EQ(ask_as_phone("GET /api/v1/logins?url=a HTTP/1.1\r\n" + host + "\r\n"), not_found);
    EXPECT_EQ(ask_as_phone("GET /api/v1/connect/session HTTP/1.1\r\n" + host + "\r\n"), not_found);
    EXPECT_EQ(split_answer(ask_as_phone("GET /api/v1/connect/poll HTTP/1.1\r\n\r\n")).status, 200);
    EXPECT_EQ(split_answer(ask_as_phone("GET /mobile?mode=unlock HTTP/1.1\r\n\r\n")).body, "unlock");
    close_all_connections(*shared);
    runtime.stop();
}

TEST(Connection, LoopbackAddresses) {
    using boost::asio::ip::make_address;
    EXPECT_TRUE(is_loopback_address(make_address("127.0.0.1")));
    EXPECT_TRUE(is_loopback_address(make_address("127.200.3.4")));
    EXPECT_TRUE(is_loopback_address(make_address("::1")));
    EXPECT_TRUE(is_loopback_address(make_address("::ffff:127.0.0.1")));
    EXPECT_FALSE(is_loopback_address(make_address("192.168.1.20")));
    EXPECT_FALSE(is_loopback_address(make_address("10.0.0.1")));
    EXPECT_FALSE(is_loopback_address(make_address("::ffff:192.168.1.20")));
    EXPECT_FALSE(is_loopback_address(make_address("fe80::1")));
}

}  // namespace
}  // namespace tarvek::app::testing

// Hostile request heads over a real socket: a head that does not end within the limit, a body past it,
// and heads two HTTP readers could frame differently are refused with their own status, reach no
// route (the open vault's password never leaves), and the connection closes.
#include <gtest/gtest.h>

#include <functional>

#include "apps/desktop/server/http_request.h"
#include "apps/desktop/server/live_server_test_support.h"
#include "apps/desktop/server/raw_client_test_support.h"
#include "apps/desktop/server/route_test_support.h"
#include "apps/desktop/server/shared_server_test_support.h"
#include "core/testing/case_name.h"

namespace tarvek::app::testing {
namespace {

using namespace std::chrono_literals;

// The logins request for the vault's one login, padded so the whole head is `size` bytes, with the
// lines of `extra` (each ending CR LF) after the Host line.
std::string logins_head(std::uint16_t port, std::size_t size, const std::string& extra = "") {
    const std::string start = "GET /api/v1/logins?url=https%3A%2F%2Fsite0.example&pad=";
    const std::string rest = " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" + extra + "\r\n";
    return start + std::string(size - start.size() - rest.size(), 'A') + rest;
}

// A head of `size` bytes whose last line is a web page's Origin, after one long header line, as a
// browser writes a request whose page padded a header.
std::string origin_last_head(std::uint16_t port, std::size_t size) {
    const std::string start = "GET /api/v1/logins?url=https%3A%2F%2Fsite0.example HTTP/1.1\r\nHost: 127.0.0.1:" +
                              std::to_string(port) + "\r\nAuthorization: ";
    const std::string rest = "\r\nOrigin: http://127.0.0.2:8080\r\n\r\n";
    return start + std::string(size - start.size() - rest.size(), 'A') + rest;
}

std::string post_approve(const std::string& headers, const std::string& body) {
    return "POST /api/v1/connect/approve?session_id=x HTTP/1.1\r\n" + headers + "\r\n" + body;
}

struct HostileCase {
    const char* name;
    std::function<std::string(std::uint16_t port)> request;
    int status;
};

class HostileRequests : public SharedOpenVaultServer<HostileCase> {};

TEST_P(HostileRequests, AreAnsweredWithTheirStatusAndClosed) {
    ASSERT_NE(server->port(), 0);
    RawClient client(server->port());
    client.send(GetParam().request(server->port()));
    const auto answer = split_answer(client.read_all());
    EXPECT_EQ(answer.status, GetParam().status);
    EXPECT_TRUE(client.closed()) << "the server must close the connection";
    EXPECT_EQ(answer.head.find("Access-Control-Allow-Origin"), std::string::npos);
    if (GetParam().status != 200) {
        EXPECT_EQ(answer.body.find("s3nha-0"), std::string::npos) << "a refused request was routed";
    } else {
        EXPECT_NE(answer.body.find("s3nha-0"), std::string::npos);
    }
}

const std::string refused_head = R"({"error": "Cabeçalhos da requisição grandes demais"})";

const HostileCase hostile_cases[] = {
    {"head_of_8191_is_served", [](auto port) { return logins_head(port, max_request_bytes - 1); }, 200},
    {"head_of_8192_is_served", [](auto port) { return logins_head(port, max_request_bytes); }, 200},
    {"head_of_8193_is_refused", [](auto port) { return logins_head(port, max_request_bytes + 1); }, 431},
    {"head_of_8300_is_refused", [](auto port) { return logins_head(port, 8300); }, 431},
    {"head_of_64_kib_is_refused", [](auto port) { return logins_head(port, 64 * 1024); }, 431},
    {"web_origin_cut_off_by_a_long_url",
     [](auto port) { return logins_head(port, max_request_bytes + 200, "Origin: http://127.0.0.2:8080\r\n"); }, 431},
    {"web_origin_last_after_a_long_header_within_the_limit",
     [](auto port) { return origin_last_head(port, max_request_bytes); }, 404},
    {"web_origin_last_after_a_long_header_past_the_limit",
     [](auto port) { return origin_last_head(port, max_request_bytes + 1); }, 431},
    {"web_origin_within_the_limit", [](auto port) { return logins_head(port, 7000, "Origin: http://127.0.0.2:8080\r\n"); }, 404},
    {"body_past_the_limit",
     [](auto) { return post_approve("Content-Length: 9000\r\n", std::string(9000, 'x')); }, 413},
    {"body_declared_past_the_limit_before_it_is_sent", [](auto) { return post_approve("Content-Length: 8150\r\n", ""); }, 413},
    {"two_content_lengths",
     [](auto) { return post_approve("Content-Length: 2\r\nContent-Length: 2\r\n", "{}"); }, 400},
    {"transfer_encoding", [](auto) { return post_approve("Transfer-Encoding: chunked\r\n", "2\r\n{}\r\n0\r\n\r\n"); }, 400},
    {"bare_cr_in_a_header",
     [](auto port) { return logins_head(port, 500, "X-A: b\rOrigin: http://127.0.0.2:8080\r\n"); }, 400},
    {"nul_in_a_header",
     [](auto port) { return logins_head(port, 500, std::string("X-A: b\0c\r\n", 10)); }, 400},
};

INSTANTIATE_TEST_SUITE_P(All, HostileRequests, ::testing::ValuesIn(hostile_cases),
                         core::testing::case_name);

TEST(RequestLimits, RefusalsCarryTheirOwnBody) {
    LiveServer server;
    EXPECT_EQ(split_answer(exchange(server.port(), {logins_head(server.port(), 9000)})).body, refused_head);
    EXPECT_EQ(split_answer(exchange(server.port(), {post_approve("Content-Length: 9000\r\n", "")})).body,
              R"({"error": "Corpo da requisição grande demais"})");
    EXPECT_EQ(split_answer(exchange(server.port(), {post_approve("Transfer-Encoding: chunked\r\n", "")})).body,
              R"({"error": "Requisição malformada"})");
}

// The head arrives in pieces; the refusal comes once the limit is passed, without waiting for more.
TEST(RequestLimits, HeadPastTheLimitIsRefusedWhileThePeerStillSends) {
    LiveServer server;
    RawClient client(server.port());
    client.send(logins_head(server.port(), 20000).substr(0, max_request_bytes + 1));
    EXPECT_EQ(split_answer(client.read_all(5s)).status, 431);
    EXPECT_TRUE(client.closed());
}

}  // namespace
}  // namespace tarvek::app::testing

// Who reads the local-only routes from a browser, asked over real sockets while the vault is open, in a
// build that allows the test extensions and in a default build that allows none. An allowed extension
// does, its origin echoed; any other request a browser sends (it says Sec-Fetch-Site: a web page, another
// extension, an extension with access to the address that leaves its Origin out) gets the 404 answer and
// no cross-origin header. Where no extension is allowed, the logins and session routes answer nobody at
// all, and the status route only a program's request.
#include <gtest/gtest.h>

#include "apps/desktop/server/live_server_test_support.h"
#include "apps/desktop/server/raw_client_test_support.h"
#include "apps/desktop/server/route_test_support.h"
#include "apps/desktop/server/shared_server_test_support.h"
#include "core/testing/case_name.h"

namespace tarvek::app::testing {
namespace {

struct OriginCase {
    const char* name;
    const char* origin;      // "" for no Origin line
    const char* fetch_site;  // "" for no Sec-Fetch-Site line
    bool served;             // where the test extensions are allowed
    bool status_by_default;  // the status route where none is
};

class BrowserRequests : public SharedOpenVaultServer<OriginCase> {};

SplitAnswer ask(const LiveServer& at, const char* target, const OriginCase& c) {
    std::string lines = at.host_line();
    if (*c.origin) lines += std::string("Origin: ") + c.origin + "\r\n";
    if (*c.fetch_site) lines += std::string("Sec-Fetch-Site: ") + c.fetch_site + "\r\n";
    return split_answer(exchange(at.port(), {std::string("GET ") + target + " HTTP/1.1\r\n" + lines + "\r\n"}));
}

void expect_not_found(const SplitAnswer& answer, const std::string& where) {
    EXPECT_EQ(answer.status, 404) << where;
    EXPECT_EQ(answer.body, R"({"error": "Endpoint não encontrado"})") << where;
    EXPECT_EQ(answer.head.find("Access-Control-"), std::string::npos) << where << "\n" << answer.head;
}

constexpr const char* local_only_targets[] = {"/api/v1/status", "/api/v1/logins?url=https%3A%2F%2Fsite0.example",
                                              "/api/v1/connect/session"};

TEST_P(BrowserRequests, ReadTheLocalOnlyRoutesOnlyAsAnAllowedExtension) {
    const auto& c = GetParam();
    for (const char* target : local_only_targets) {
        const auto answer = ask(*server, target, c);
        if (!c.served) {
            expect_not_found(answer, target);
            continue;
        }
        EXPECT_EQ(answer.status, 200) << target;
        if (std::string(target).find("logins") != std::string::npos) {
            EXPECT_NE(answer.body.find(R"("password":"s3nha-0")"), std::string::npos) << answer.body;
        }
        if (*c.origin) {
            EXPECT_NE(answer.head.find(std::string("\r\nAccess-Control-Allow-Origin: ") + c.origin + "\r\nVary: Origin\r\n"),
                      std::string::npos)
                << target << "\n" << answer.head;
        } else {
            EXPECT_EQ(answer.head.find("Access-Control-"), std::string::npos) << target << "\n" << answer.head;
        }
    }
}

TEST_P(BrowserRequests, ReadNoLoginAndNoSessionWhereNoExtensionIsAllowed) {
    const auto& c = GetParam();
    for (const char* target : {"/api/v1/logins?url=https%3A%2F%2Fsite0.example", "/api/v1/connect/session"})
        expect_not_found(ask(*default_build, target, c), target);
    EXPECT_FALSE(default_build->state->connect_session.read()->has_value());
    const auto status = ask(*default_build, "/api/v1/status", c);
    if (c.status_by_default) {
        EXPECT_EQ(status.status, 200);
        EXPECT_EQ(status.head.find("Access-Control-"), std::string::npos) << status.head;
    } else {
        expect_not_found(status, "/api/v1/status");
    }
}

const OriginCase origin_cases[] = {
    // A program of this user (curl, a script), or an extension that stripped every line that tells.
    {"no_origin", "", "", true, true},
    // The address typed in the browser's bar, or an extension with access to the address: its own GET
    // carries no Origin and says none; it may say anything else it likes.
    {"no_origin_typed_in_the_bar", "", "none", false, false},
    {"no_origin_same_origin", "", "same-origin", false, false},
    // A page of another site: an image, a form, a no-cors fetch.
    {"no_origin_cross_site", "", "cross-site", false, false},
    {"no_origin_same_site", "", "same-site", false, false},
    // The allowed extension: without access to the address it reads by CORS, cross-site, with its Origin
    // (any other value comes from an extension that may send whatever it likes, this Origin included).
    {"allowed_extension", "chrome-extension://abc", "", true, false},
    {"allowed_extension_cross_site", "chrome-extension://abc", "cross-site", true, false},
    {"allowed_extension_same_site", "chrome-extension://abc", "same-site", true, false},
    {"allowed_extension_same_origin", "chrome-extension://abc", "same-origin", true, false},
    {"allowed_extension_none", "chrome-extension://abc", "none", true, false},
    {"allowed_firefox_extension", "moz-extension://0a-1b", "cross-site", true, false},
    // Any other extension, installed without the user's say.
    {"other_extension", "chrome-extension://abcdefghijklmnopabcdefghijklmnop", "", false, false},
    {"other_extension_cross_site", "chrome-extension://abcdefghijklmnopabcdefghijklmnop", "cross-site", false, false},
    {"other_extension_none", "chrome-extension://abcdefghijklmnopabcdefghijklmnop", "none", false, false},
    {"other_firefox_extension", "moz-extension://0a-1c", "cross-site", false, false},
    {"other_safari_extension", "safari-web-extension://0a-1b", "cross-site", false, false},
    // Web pages.
    {"web_page", "http://127.0.0.2:8080", "", false, false},
    {"web_page_cross_site", "http://127.0.0.2:8080", "cross-site", false, false},
    {"web_page_same_site", "http://127.0.0.1:8080", "same-site", false, false},
    {"web_page_same_origin", "http://127.0.0.1:48520", "same-origin", false, false},
    {"web_page_none", "https://evil.example", "none", false, false},
    {"null_origin", "null", "", false, false},
    {"null_origin_cross_site", "null", "cross-site", false, false},
};

INSTANTIATE_TEST_SUITE_P(All, BrowserRequests, ::testing::ValuesIn(origin_cases), core::testing::case_name);

// The preflight of a read with headers of its own: only an allowed extension gets one.
TEST(BrowserPreflights, AreAnsweredOnlyForAnAllowedExtension) {
    LiveServer server;
    LiveServer default_build(short_limits(), 4, {});
    const auto preflight = [&](const LiveServer& at, const std::string& origin) {
        return split_answer(exchange(at.port(), {"OPTIONS /api/v1/logins?url=a HTTP/1.1\r\n" + at.host_line() + "Origin: " +
                                                 origin + "\r\nAccess-Control-Request-Method: GET\r\n\r\n"}));
    };
    const auto allowed = preflight(server, "chrome-extension://abc");
    EXPECT_EQ(allowed.status, 204);
    EXPECT_NE(allowed.head.find("\r\nAccess-Control-Allow-Origin: chrome-extension://abc\r\nVary: Origin\r\n"), std::string::npos)
        << allowed.head;
    for (const char* origin : {"chrome-extension://abcdefghijklmnopabcdefghijklmnop", "http://127.0.0.2:8080", "null"}) {
        const auto refused = preflight(server, origin);
        EXPECT_EQ(refused.status, 404) << origin;
        EXPECT_EQ(refused.head.find("Access-Control-"), std::string::npos) << origin << "\n" << refused.head;
    }
    const auto unknown = preflight(default_build, "chrome-extension://abc");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.head.find("Access-Control-"), std::string::npos) << unknown.head;
}

}  // namespace
}  // namespace tarvek::app::testing

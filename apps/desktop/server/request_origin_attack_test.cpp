// Who reads the local-only routes from a browser, asked over real sockets while the vault is open: an
// allowed extension does, its origin echoed; any other extension, a web page (whatever it sends or
// leaves out) and a page of another site without an Origin get the 404 answer and no cross-origin
// header. The browser sets Origin and Sec-Fetch-Site itself; a page cannot choose them.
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
    bool served;
};

class BrowserRequests : public SharedOpenVaultServer<OriginCase> {};

TEST_P(BrowserRequests, ReadTheLocalOnlyRoutesOnlyAsAnAllowedExtension) {
    const auto& c = GetParam();
    std::string lines = server->host_line();
    if (*c.origin) lines += std::string("Origin: ") + c.origin + "\r\n";
    if (*c.fetch_site) lines += std::string("Sec-Fetch-Site: ") + c.fetch_site + "\r\n";
    for (const char* target : {"/api/v1/status", "/api/v1/logins?url=https%3A%2F%2Fsite0.example", "/api/v1/connect/session"}) {
        const auto answer = split_answer(exchange(server->port(), {std::string("GET ") + target + " HTTP/1.1\r\n" + lines + "\r\n"}));
        if (!c.served) {
            EXPECT_EQ(answer.status, 404) << target;
            EXPECT_EQ(answer.body, R"({"error": "Endpoint não encontrado"})") << target;
            EXPECT_EQ(answer.head.find("Access-Control-"), std::string::npos) << target << "\n" << answer.head;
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

const OriginCase origin_cases[] = {
    // A program of this user (curl, a script) or the address typed in the browser's bar.
    {"no_origin", "", "", true},
    {"no_origin_same_origin", "", "same-origin", true},
    {"no_origin_typed_in_the_bar", "", "none", true},
    // A page of another site: an image, a form, a no-cors fetch.
    {"no_origin_cross_site", "", "cross-site", false},
    {"no_origin_same_site", "", "same-site", false},
    // The allowed extension, with or without the host permission that makes its fetch say none.
    {"allowed_extension", "chrome-extension://abc", "", true},
    {"allowed_extension_cross_site", "chrome-extension://abc", "cross-site", true},
    {"allowed_extension_same_site", "chrome-extension://abc", "same-site", true},
    {"allowed_extension_same_origin", "chrome-extension://abc", "same-origin", true},
    {"allowed_extension_none", "chrome-extension://abc", "none", true},
    {"allowed_firefox_extension", "moz-extension://0a-1b", "cross-site", true},
    // Any other extension, installed without the user's say.
    {"other_extension", "chrome-extension://abcdefghijklmnopabcdefghijklmnop", "", false},
    {"other_extension_none", "chrome-extension://abcdefghijklmnopabcdefghijklmnop", "none", false},
    {"other_firefox_extension", "moz-extension://0a-1c", "cross-site", false},
    {"other_safari_extension", "safari-web-extension://0a-1b", "cross-site", false},
    // Web pages.
    {"web_page", "http://127.0.0.2:8080", "", false},
    {"web_page_cross_site", "http://127.0.0.2:8080", "cross-site", false},
    {"web_page_same_site", "http://127.0.0.1:8080", "same-site", false},
    {"web_page_same_origin", "http://127.0.0.1:48520", "same-origin", false},
    {"web_page_none", "https://evil.example", "none", false},
    {"null_origin", "null", "", false},
    {"null_origin_cross_site", "null", "cross-site", false},
};

INSTANTIATE_TEST_SUITE_P(All, BrowserRequests, ::testing::ValuesIn(origin_cases), core::testing::case_name);

// The preflight of a read with headers of its own: only an allowed extension gets one.
TEST(BrowserPreflights, AreAnsweredOnlyForAnAllowedExtension) {
    LiveServer server;
    const auto preflight = [&](const std::string& origin) {
        return split_answer(exchange(server.port(), {"OPTIONS /api/v1/logins?url=a HTTP/1.1\r\n" + server.host_line() +
                                                     "Origin: " + origin + "\r\nAccess-Control-Request-Method: GET\r\n\r\n"}));
    };
    const auto allowed = preflight("chrome-extension://abc");
    EXPECT_EQ(allowed.status, 204);
    EXPECT_NE(allowed.head.find("\r\nAccess-Control-Allow-Origin: chrome-extension://abc\r\nVary: Origin\r\n"), std::string::npos)
        << allowed.head;
    for (const char* origin : {"chrome-extension://abcdefghijklmnopabcdefghijklmnop", "http://127.0.0.2:8080", "null"}) {
        const auto refused = preflight(origin);
        EXPECT_EQ(refused.status, 404) << origin;
        EXPECT_EQ(refused.head.find("Access-Control-"), std::string::npos) << origin << "\n" << refused.head;
    }
}

}  // namespace
}  // namespace tarvek::app::testing

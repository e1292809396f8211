/*
 * Sends whole requests through a RouteHarness and checks both the answer and the session left in
 * the shared state. Time is the harness's own clock, moved on by `advance`, so expiry is reached
 * without waiting. Most page tests use the harness's short template, which shows just the session,
 * mode and name as S, M and N; those about the real page put the embedded one in its place. Bodies
 * are mostly compared as complete strings, so a changed key, order or escape fails.
 */
#include "apps/desktop/server/session_routes.h"

#include <gtest/gtest.h>

#include <fstream>

#include "apps/desktop/backend/commands/connect_commands.h"
#include "apps/desktop/backend/slot_file.h"
#include "apps/desktop/server/embedded_phone_page.h"
#include "apps/desktop/server/route_test_support.h"

namespace tarvek::app::testing {
namespace {

using namespace std::chrono_literals;

class SessionRoutes : public ::testing::Test {
protected:
    // Returns a copy, so the lock is free again before the test sends its next request. A session
    // must be pending: the optional is read unchecked.
    backend::ConnectSession pending() { return **routes.state->connect_session.lock(); }

    // Goes through the command rather than the route, at the harness's time, so later calls to
    // `advance` count from its creation.
    backend::ConnectSession make_session(const std::string& mode) {
        return backend::create_connect_session(*routes.state, mode, routes.lan, routes.now);
    }

    // A failed ASSERT in here leaves only this helper; the calling test goes on.
    void write_slot(const std::string& name) {
        const backend::BiometricSlot slot{.device_id = "d", .device_name = name, .paired_at = 1, .nonce = "n", .ciphertext = "c"};
        ASSERT_TRUE(backend::write_biometric_slot(routes.state->biometric_slot_path, slot));
    }

    RouteHarness routes;
};

// The session is made at 0 s, handed out unchanged at 10 s and replaced at 61 s.
TEST_F(SessionRoutes, SessionIsKeptUntilItExpires) {
    const auto first = routes.ask(local_get("/api/v1/connect/session"));
    ASSERT_EQ(first.status, 200);
    const auto session = pending();
    EXPECT_EQ(first.body, session.to_json());
    EXPECT_EQ(session.mode, "pair");
    EXPECT_EQ(session.mobile_url, "http://192.168.0.10:48520/mobile?mode=pair&session=" + session.session_id);
    EXPECT_EQ(session.created_at, backend::unix_seconds(routes.now));

    routes.advance(10s);
    EXPECT_EQ(routes.ask(local_get("/api/v1/connect/session")).body, first.body);

    // Set by hand so that the renewed session can be seen to start with its flags cleared.
    routes.state->connect_session.lock()->value().approved = true;
    routes.advance(51s);  // 61 s after it was made
    const auto renewed = routes.ask(local_get("/api/v1/connect/session"));
    EXPECT_NE(pending().session_id, session.session_id);
    EXPECT_FALSE(pending().approved);
    EXPECT_FALSE(pending().unlocked);
    EXPECT_EQ(renewed.body, pending().to_json());
}

// The route itself makes only pairing sessions, but one already pending is handed out with the
// mode it has.
TEST_F(SessionRoutes, HandsOutAnUnlockSessionOfTheDesktopPage) {
    const auto made = make_session("unlock");
    EXPECT_EQ(routes.ask(local_get("/api/v1/connect/session")).body, made.to_json());
}

TEST_F(SessionRoutes, PollReportsTheSessionOrTheFixedAnswer) {
    const auto made = make_session("pair");
    // The answer for an unknown id, which carries no `session_id` key.
    const std::string fixed = R"({"approved":false,"expired":true,"unlocked":false})";
    EXPECT_EQ(routes.ask(phone_get("/api/v1/connect/poll?session_id=" + made.session_id)).body,
              R"({"approved":false,"expired":false,"session_id":")" + made.session_id + R"(","unlocked":false})");
    // Past its expiry, the right id still gets the session's own flags and not the fixed answer.
    routes.state->connect_session.lock()->value().approved = true;
    routes.advance(61s);
    EXPECT_EQ(routes.ask(phone_get("/api/v1/connect/poll?session_id=" + made.session_id)).body,
              R"({"approved":true,"expired":true,"session_id":")" + made.session_id + R"(","unlocked":false})");
    EXPECT_EQ(routes.ask(phone_get("/api/v1/connect/poll?session_id=other")).body, fixed);
    EXPECT_EQ(routes.ask(phone_get("/api/v1/connect/poll")).body, fixed);
    // With nothing pending, even an id that was valid a moment ago gets the fixed answer.
    routes.state->connect_session.lock()->reset();
    EXPECT_EQ(routes.ask(phone_get("/api/v1/connect/poll?session_id=" + made.session_id)).body, fixed);
}

// Four requests fail: no id, an empty one, a wrong one, and the right one sent in the body, which
// shows that only the query is read.
TEST_F(SessionRoutes, ApproveNeedsThePendingIdInTheQuery) {
    const auto made = make_session("unlock");
    const std::string refused = R"({"message":"Sessão inválida ou expirada.","success":false})";
    for (const std::string& request : {phone_post("/api/v1/connect/approve"), phone_post("/api/v1/connect/approve?session_id="),
                                      phone_post("/api/v1/connect/approve?session_id=other"),
                                      phone_post("/api/v1/connect/approve", R"({"session_id":")" + made.session_id + "\"}")}) {
        const auto answer = routes.ask(request);
        EXPECT_EQ(answer.status, 400);
        EXPECT_EQ(answer.body, refused);
    }
    // None of the refusals above may have touched the session.
    EXPECT_FALSE(pending().approved);

    routes.advance(120s);  // expiry is not consulted
    const auto approved = routes.ask(phone_post("/api/v1/connect/approve?session_id=" + made.session_id));
    EXPECT_EQ(approved.status, 200);
    EXPECT_EQ(approved.body, R"({"message":"Desbloqueio autorizado!","success":true})");
    EXPECT_TRUE(pending().approved);
    // Approving sets one flag and leaves `unlocked` alone.
    EXPECT_FALSE(pending().unlocked);
}

// Nothing is pending here, so the route must refuse without reading a session.
TEST_F(SessionRoutes, ApproveWithoutSessionIsRefused) {
    EXPECT_EQ(routes.ask(phone_post("/api/v1/connect/approve?session_id=x")).status, 400);
}

// The query asks for unlock, yet the page gets "pair" from the session its id names. N is empty
// because no slot file was written.
TEST_F(SessionRoutes, PhonePageTakesThePendingSessionsMode) {
    const auto made = make_session("pair");
    const auto page = routes.ask(phone_get("/mobile?mode=unlock&session=" + made.session_id));
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.head.find("Content-Type: text/html; charset=utf-8"), std::string::npos);
    // The page is not among the routes that carry a cross-origin header.
    EXPECT_EQ(page.head.find("Access-Control-"), std::string::npos);
    EXPECT_EQ(page.body, R"(S=")" + made.session_id + R"(";M="pair";N="";)");
}

// The phone page runs only its own inline script and style, talks only to this server, and cannot be
// framed, cached or made to leak its session link.
TEST_F(SessionRoutes, PhonePageCarriesItsPolicy) {
    // A harness of its own, since the fixture's short template has no script or style tag to
    // check.
    RouteHarness real;
    real.page_template = std::string(embedded::phone_page);
    const auto first = real.ask(phone_get("/mobile?session=abc&mode=unlock"));
    const auto second = real.ask(phone_get("/mobile?session=abc&mode=unlock"));
    // Takes the text between the marker and the next quote. Without the marker it returns an empty
    // string, which the length check below turns into a failure.
    auto nonce_of = [](const SplitAnswer& page) {
        const std::string marker = "script-src 'nonce-";
        const auto at = page.head.find(marker);
        if (at == std::string::npos) return std::string();
        return page.head.substr(at + marker.size(), page.head.find('\'', at + marker.size()) - at - marker.size());
    };
    const std::string nonce = nonce_of(first);
    // 24 characters are 16 bytes in base64. The test stops here on a mismatch, as the checks below
    // all search for this nonce.
    ASSERT_EQ(nonce.size(), 24u) << first.head;
    EXPECT_NE(nonce_of(second), nonce) << "each page gets a nonce of its own";
    EXPECT_NE(first.head.find("\r\nContent-Security-Policy: default-src 'none'; script-src 'nonce-" + nonce +
                              "'; style-src 'nonce-" + nonce +
                              "'; connect-src 'self'; frame-ancestors 'none'; base-uri 'none'; form-action 'none'\r\n"),
              std::string::npos)
        << first.head;
    // Searched with a line break on both sides, so each must be a complete header line and not
    // part of a longer one.
    for (const char* line : {"X-Frame-Options: DENY", "X-Content-Type-Options: nosniff", "Referrer-Policy: no-referrer",
                             "Cache-Control: no-store"})
        EXPECT_NE(first.head.find(std::string("\r\n") + line + "\r\n"), std::string::npos) << line;
    EXPECT_NE(first.body.find("<script nonce=\"" + nonce + "\">"), std::string::npos);
    EXPECT_NE(first.body.find("<style nonce=\"" + nonce + "\">"), std::string::npos);
    // A leftover "{{" would mean a placeholder the filling did not replace.
    EXPECT_EQ(first.body.find("{{"), std::string::npos);
}

// Each step adds one fact: a mode in the query is used as given; without it and without a slot
// file the mode is "pair"; a slot file with the vault closed makes it "unlock"; opening the vault
// turns it back to "pair".
TEST_F(SessionRoutes, PhonePageModeFromQueryThenSlotAndVault) {
    EXPECT_EQ(routes.ask(phone_get("/mobile?mode=outro")).body, R"(S="";M="outro";N="";)");
    EXPECT_EQ(routes.ask(phone_get("/mobile")).body, R"(S="";M="pair";N="";)");
    write_slot("Meu \"Celular\"");
    EXPECT_EQ(routes.ask(phone_get("/mobile")).body, R"(S="";M="unlock";N="Meu \"Celular\"";)");
    backend::open_without_derivation(*routes.state, backend::named_vault("Casa"));
    EXPECT_EQ(routes.ask(phone_get("/mobile")).body, R"(S="";M="pair";N="Meu \"Celular\"";)");
}

// The file exists, so the mode is still "unlock", but it cannot be parsed, so there is no name to
// show.
TEST_F(SessionRoutes, PhonePageWithDamagedSlotHasNoName) {
    std::ofstream(routes.state->biometric_slot_path) << "{ not json";
    EXPECT_EQ(routes.ask(phone_get("/mobile")).body, R"(S="";M="unlock";N="";)");
}

// The query decodes to a"b</script>, a line break and c. The quote must not end the string and the
// tag must not end the script, so both come out escaped, as does the line break.
TEST_F(SessionRoutes, PhonePageSessionValueStaysInsideTheString) {
    const auto page = routes.ask(phone_get("/mobile?session=a%22b%3C%2Fscript%3E%0Ac"));
    EXPECT_EQ(page.body, R"(S="a\"b\u003c/script\u003e\u000ac";M="pair";N="";)");
}

// The quotes are part of what is searched for: the values must land in the real page as string
// literals.
TEST_F(SessionRoutes, ServesTheBuiltInPage) {
    RouteHarness real;
    real.page_template = std::string(embedded::phone_page);
    const auto page = real.ask(phone_get("/mobile?session=abc&mode=unlock"));
    EXPECT_NE(page.body.find(R"("abc")"), std::string::npos);
    EXPECT_NE(page.body.find(R"("unlock")"), std::string::npos);
    EXPECT_EQ(page.body.find("{{"), std::string::npos);
}

}  // namespace
}  // namespace tarvek::app::testing

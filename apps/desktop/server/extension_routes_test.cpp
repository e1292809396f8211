/*
 * Checks the extension's routes through a RouteHarness, which takes a raw HTTP request and gives
 * back the status, head and body. The first group fixes the exact bytes of the answers and how
 * lookups follow the vault as it is opened, changed, locked or poisoned. Two tables of cases then
 * vary the peer and the headers: one settles who is served at all, the other which origins get
 * cross-origin headers. Each test has a harness of its own, so no vault or session carries over.
 */
#include "apps/desktop/server/extension_routes.h"

#include <gtest/gtest.h>

#include "apps/desktop/backend/commands/vault_commands.h"
#include "apps/desktop/server/route_test_support.h"
#include "core/testing/case_name.h"
#include "core/uuid.h"

namespace tarvek::app::testing {
namespace {

// The category is independent of the payload, so a test can make the two disagree. The id is
// random, which is why expected answers read it back from the vault.
core::VaultItem item_of(std::string title, core::ItemData data, core::ItemCategory category = core::ItemCategory::login) {
    core::VaultItem item;
    item.id = core::new_uuid_v4();
    item.title = std::move(title);
    item.category = category;
    item.data = std::move(data);
    return item;
}

// The quote inside the password makes each full answer that holds it check JSON escaping too: p"w
// has to arrive as p\"w.
core::LoginPayload login(std::string url, std::optional<std::string> totp = std::nullopt) {
    return core::LoginPayload{.username = "ana", .password = "p\"w", .url = std::move(url), .totp_secret = std::move(totp)};
}

class ExtensionRoutes : public ::testing::Test {
protected:
    // The harness starts with a locked vault; a test that wants the locked answers just leaves
    // this call out.
    void open(const core::Vault& vault) { backend::open_without_derivation(*routes.state, vault); }

    RouteHarness routes;
};

// The url asked for plays no part while the vault is locked: matches stays empty, and the message
// key, absent from an open answer, gives the reason.
TEST_F(ExtensionRoutes, LockedStatusAndLogins) {
    const auto status = routes.ask(local_get("/api/v1/status"));
    EXPECT_EQ(status.status, 200);
    EXPECT_EQ(status.body,
              R"({"app":"Tarvek Passwords","is_unlocked":false,"lan_ip":"192.168.0.10","port":48520,"version":"1.0.0"})");
    const auto logins = routes.ask(local_get("/api/v1/logins?url=https://site0.example"));
    EXPECT_EQ(logins.status, 200);
    EXPECT_EQ(logins.body, R"({"is_unlocked":false,"matches":[],"message":"Cofre está bloqueado no computador."})");
}

TEST_F(ExtensionRoutes, OpenStatusSaysUnlocked) {
    open(backend::named_vault("Casa"));
    EXPECT_NE(routes.ask(local_get("/api/v1/status")).body.find(R"("is_unlocked":true)"), std::string::npos);
}

TEST_F(ExtensionRoutes, LoginsMatchByHostInVaultOrderAndOnlyLoginPayloads) {
    core::Vault vault = backend::named_vault("Casa", 0);
    vault.items.push_back(item_of("Primeiro", login("https://www.bank.com/login", "JBSWY3DP")));
    vault.items.push_back(item_of("Outro", login("https://other.org")));
    vault.items.push_back(item_of("Wifi do banco", core::WifiPayload{.ssid = "bank.com", .password = "x", .security = "WPA2", .hidden = false}));
    vault.items.push_back(item_of("Nota", core::SecureNotePayload{.content = "https://bank.com"}));
    vault.items.push_back(item_of("Segundo", login("bank.com"), core::ItemCategory::wifi));
    open(vault);

    // The address is percent-encoded and has a path, so the match also depends on decoding the
    // query and on comparing hosts alone.
    const auto answer = routes.ask(local_get("/api/v1/logins?url=https%3A%2F%2Fbank.com%2Fx"));
    const std::string expected = R"({"is_unlocked":true,"matches":[{"id":")" + core::uuid_to_string(vault.items[0].id) +
                                 R"(","password":"p\"w","title":"Primeiro","totp_secret":"JBSWY3DP","url":"https://www.bank.com/login","username":"ana"},{"id":")" +
                                 core::uuid_to_string(vault.items[4].id) +
                                 R"(","password":"p\"w","title":"Segundo","totp_secret":null,"url":"bank.com","username":"ana"}]})";
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, expected);
}

TEST_F(ExtensionRoutes, OpenAnswersKeepTheirBytes) {
    core::Vault vault = backend::named_vault("Casa", 0);
    vault.items.push_back(item_of("Banco \"Á\"\n/ç", core::LoginPayload{.username = "a\\b", .password = "p\tw\x01",
                                                                      .url = "bank.com", .totp_secret = std::nullopt}));
    open(vault);
    EXPECT_EQ(routes.ask(local_get("/api/v1/status")).body,
              R"({"app":"Tarvek Passwords","is_unlocked":true,"lan_ip":"192.168.0.10","port":48520,"version":"1.0.0"})");
    EXPECT_EQ(routes.ask(local_get("/api/v1/logins?url=bank.com")).body,
              R"({"is_unlocked":true,"matches":[{"id":")" + core::uuid_to_string(vault.items[0].id) +
                  R"(","password":"p\tw\u0001","title":"Banco \"Á\"\n/ç","totp_secret":null,"url":"bank.com","username":"a\\b"}]})");
}

// The vault holds three logins, so an empty host taken as a wildcard would show. The last target
// has a path but no host.
TEST_F(ExtensionRoutes, NoUrlOrAnEmptyHostMatchesNothing) {
    open(backend::named_vault("Casa", 3));
    for (const char* target : {"/api/v1/logins", "/api/v1/logins?url=", "/api/v1/logins?url=/path"})
        EXPECT_EQ(routes.ask(local_get(target)).body, R"({"is_unlocked":true,"matches":[]})") << target;
}

// Lookups go through a kept index, so this looks for answers that are stale after a write. It
// changes addresses first, then positions.
TEST_F(ExtensionRoutes, KeptHostsFollowChangedAddresses) {
    core::Vault vault = backend::named_vault("Casa", 0);
    vault.items.push_back(item_of("A", login("https://bank.com")));
    vault.items.push_back(item_of("B", login("https://BANK.com.br")));
    open(vault);
    EXPECT_NE(routes.ask(local_get("/api/v1/logins?url=bank.com")).body.find(R"("title":"A")"), std::string::npos);
    // These edits touch only the local copy; the route sees them once the whole vault is assigned
    // through lock().
    std::get<core::LoginPayload>(vault.items[0].data).url = "https://other.org";
    std::get<core::LoginPayload>(vault.items[1].data).url = "https://Login.Bank.com";
    *routes.state->unlocked_vault.lock() = vault;
    // A has left bank.com and must be gone. B was at bank.com.br, which is another host, and is
    // now at Login.Bank.com, which matches as a subdomain whatever its letter case.
    const auto body = routes.ask(local_get("/api/v1/logins?url=https://bank.com")).body;
    EXPECT_EQ(body.find(R"("title":"A")"), std::string::npos) << body;
    EXPECT_NE(body.find(R"("title":"B")"), std::string::npos) << body;
    vault.items.erase(vault.items.begin());
    *routes.state->unlocked_vault.lock() = vault;
    // With A erased, B moves from position 1 to 0. An index kept from before would still say 1,
    // past the end of the items.
    EXPECT_NE(routes.ask(local_get("/api/v1/logins?url=bank.com")).body.find(R"("title":"B")"), std::string::npos);
}

// A note is refused even though its category defaults to login, and a login is accepted though
// filed as a secure note.
TEST_F(ExtensionRoutes, LoginEntryIsNothingForOtherKinds) {
    std::vector<LoginEntry> entries;
    EXPECT_FALSE(append_login_entry(entries, item_of("n", core::SecureNotePayload{.content = "x"})));
    EXPECT_TRUE(append_login_entry(entries, item_of("l", login("a.com"), core::ItemCategory::secure_note)));
}

// The same request goes from a match to the locked message once lock_vault has run, so nothing
// found earlier is served again.
TEST_F(ExtensionRoutes, SeesTheVaultAsCommandsLeaveIt) {
    open(backend::named_vault("Casa", 1));
    EXPECT_NE(routes.ask(local_get("/api/v1/logins?url=site0.example")).body.find("Conta 0"), std::string::npos);
    backend::lock_vault(*routes.state);
    EXPECT_NE(routes.ask(local_get("/api/v1/logins?url=site0.example")).body.find("bloqueado"), std::string::npos);
}

// Compares the index pointer held in the state: the same pointer means the index was reused,
// another one that it was rebuilt.
TEST_F(ExtensionRoutes, TheLoginIndexIsKeptUntilTheVaultChangesAndDroppedByALock) {
    open(backend::named_vault("Casa", 2));
    routes.ask(local_get("/api/v1/logins?url=site0.example"));
    const auto built = routes.state->login_index.read()->index;
    ASSERT_NE(built, nullptr);
    routes.ask(local_get("/api/v1/logins?url=site1.example"));
    EXPECT_EQ(routes.state->login_index.read()->index, built);
    { auto writer = routes.state->unlocked_vault.lock(); }
    // The writer above changed nothing, yet taking the write lock is enough for the next lookup to
    // rebuild. Its braces release the guard first; held any longer, it would block this request.
    routes.ask(local_get("/api/v1/logins?url=site1.example"));
    EXPECT_NE(routes.state->login_index.read()->index, built);
    backend::lock_vault(*routes.state);
    // Locking drops the index at once, without waiting for another lookup.
    EXPECT_EQ(routes.state->login_index.read()->index, nullptr);
}

// The exception leaves the block while the write guard is alive, and unwinding through the guard
// is what poisons the lock. Both routes must then return nothing, not a locked answer.
TEST_F(ExtensionRoutes, PoisonedVaultLockClosesWithoutAnswer) {
    try {
        auto held = routes.state->unlocked_vault.lock();
        throw std::runtime_error("falha");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(routes.raw(local_get("/api/v1/status")));
    EXPECT_FALSE(routes.raw(local_get("/api/v1/logins?url=a")));
}

// Who may ask the local-only routes (in a build that allows the test extensions): only this user's
// programs on the computer itself and an allowed extension, not a web page, another extension or any
// other request a browser sent (it says Sec-Fetch-Site), and only under a loopback Host.
enum class Peer { this_user, other_user, lan };

// One row of the table: headers holds complete lines, each with its own CRLF, and the test adds
// the blank line that ends the head.
struct LocalityCase {
    const char* name;
    Peer peer;
    const char* headers;
    bool served;
};

// Both tests of this suite run over the same table; the second reads served as the rule that holds
// while extensions are allowed.
class LocalOnlyRoutes : public ::testing::TestWithParam<LocalityCase> {};

// The vault stays locked, so a served logins request is still a 200. The first flag passed to ask
// is false only for the LAN peer and the second true only for this user, so another account counts
// as local but not as the owner.
TEST_P(LocalOnlyRoutes, AnswerOnlyLocalRequests) {
    RouteHarness routes;
    const auto& c = GetParam();
    for (const char* path : {"/api/v1/status", "/api/v1/logins?url=a.com", "/api/v1/connect/session"}) {
        const auto answer = routes.ask(std::string("GET ") + path + " HTTP/1.1\r\n" + c.headers + "\r\n", c.peer != Peer::lan,
                                       c.peer == Peer::this_user);
        if (c.served) {
            EXPECT_EQ(answer.status, 200) << path;
        } else {
            // A refusal looks like an unknown endpoint, so it does not tell the caller that the
            // route exists.
            EXPECT_EQ(answer.status, 404) << path;
            EXPECT_EQ(answer.body, R"({"error": "Endpoint não encontrado"})") << path;
        }
    }
}

// Most rows change one thing from a served request. The origin ending in abcdef begins with the
// allowed one ending in abc, so comparing prefixes would let it in. Sec-Fetch-Site is harmless
// beside an allowed origin but refuses a request without one, and the right loopback address with
// port 1234 is refused as well.
const LocalityCase locality_cases[] = {
    {"program_without_origin", Peer::this_user, "Host: 127.0.0.1:48520\r\n", true},
    {"extension_origin", Peer::this_user, "Host: localhost:48520\r\nOrigin: chrome-extension://abc\r\n", true},
    {"extension_origin_cross_site", Peer::this_user,
     "Host: localhost:48520\r\nOrigin: chrome-extension://abc\r\nSec-Fetch-Site: cross-site\r\n", true},
    {"extension_origin_none", Peer::this_user, "Host: localhost:48520\r\nOrigin: chrome-extension://abc\r\nSec-Fetch-Site: none\r\n",
     true},
    {"extension_not_allowed", Peer::this_user, "Host: localhost:48520\r\nOrigin: chrome-extension://abcdef\r\n", false},
    {"browser_without_origin_none", Peer::this_user, "Host: 127.0.0.1:48520\r\nSec-Fetch-Site: none\r\n", false},
    {"browser_without_origin_same_origin", Peer::this_user, "Host: 127.0.0.1:48520\r\nSec-Fetch-Site: same-origin\r\n", false},
    {"browser_without_origin_cross_site", Peer::this_user, "Host: 127.0.0.1:48520\r\nSec-Fetch-Site: cross-site\r\n", false},
    {"another_account_on_the_computer", Peer::other_user, "Host: 127.0.0.1:48520\r\n", false},
    {"another_accounts_extension", Peer::other_user, "Host: 127.0.0.1:48520\r\nOrigin: chrome-extension://abc\r\n", false},
    {"lan_phone", Peer::lan, "Host: 127.0.0.1:48520\r\n", false},
    {"web_page_https", Peer::this_user, "Host: 127.0.0.1:48520\r\nOrigin: https://evil.example\r\n", false},
    {"web_page_http", Peer::this_user, "Host: 127.0.0.1:48520\r\nOrigin: http://evil.example\r\n", false},
    {"null_origin", Peer::this_user, "Host: 127.0.0.1:48520\r\nOrigin: null\r\n", false},
    {"rebound_host_name", Peer::this_user, "Host: evil.example:48520\r\n", false},
    {"missing_host", Peer::this_user, "Accept: */*\r\n", false},
    {"other_port_in_host", Peer::this_user, "Host: 127.0.0.1:1234\r\n", false},
};

// GoogleTest applies this to the suite's tests defined before or after it, so the one below runs
// over these rows too.
INSTANTIATE_TEST_SUITE_P(All, LocalOnlyRoutes, ::testing::ValuesIn(locality_cases),
                         core::testing::case_name);

// A build that allows no extension: the logins and the session route answer nobody, whatever the request
// carries or lacks; the status route keeps the rule above.
TEST_P(LocalOnlyRoutes, AnswerNobodyOnLoginsAndSessionWhereNoExtensionIsAllowed) {
    RouteHarness routes;
    routes.extension_origins = {};
    // The vault is open and has a login for the site asked about, so a route that wrongly answered
    // would return a real match.
    backend::open_without_derivation(*routes.state, backend::named_vault("Casa", 1));
    const auto& c = GetParam();
    const auto ask = [&](const char* path) {
        return routes.ask(std::string("GET ") + path + " HTTP/1.1\r\n" + c.headers + "\r\n", c.peer != Peer::lan,
                          c.peer == Peer::this_user);
    };
    for (const char* path : {"/api/v1/logins?url=https%3A%2F%2Fsite0.example", "/api/v1/connect/session"}) {
        const auto answer = ask(path);
        EXPECT_EQ(answer.status, 404) << path;
        EXPECT_EQ(answer.body, R"({"error": "Endpoint não encontrado"})") << path;
    }
    // A refused session request must also leave no session behind in the state.
    EXPECT_FALSE(routes.state->connect_session.read()->has_value());
    // No extension is allowed, so only a program's request is.
    const bool program = c.served && std::string_view(c.headers).find("Origin:") == std::string_view::npos;
    // The row extension_origin is served in the test above but expects 404 here because it carries
    // an Origin; program_without_origin keeps its 200.
    EXPECT_EQ(ask("/api/v1/status").status, program ? 200 : 404);
}

// Only an allowed extension may read an answer from a page of its own, and only from the routes it
// uses: its origin is echoed; nobody else gets a cross-origin header, a wildcard least of all.
struct CrossOriginCase {
    const char* name;
    std::string request;
    const char* allowed_origin;  // "" for none
};

class CrossOrigin : public ::testing::TestWithParam<CrossOriginCase> {};

// Without an allowed origin the head must hold no Access-Control- header of any kind and no Vary.
// The wildcard is ruled out for each case before the two branches part.
TEST_P(CrossOrigin, EchoesOnlyAnExtensionsOriginOnLocalOnlyRoutes) {
    RouteHarness routes;
    const auto answer = routes.ask(GetParam().request);
    const std::string allowed = GetParam().allowed_origin;
    EXPECT_EQ(answer.head.find("Access-Control-Allow-Origin: *"), std::string::npos);
    if (allowed.empty()) {
        EXPECT_EQ(answer.head.find("Access-Control-"), std::string::npos) << answer.head;
        EXPECT_EQ(answer.head.find("Vary:"), std::string::npos) << answer.head;
    } else {
        // The CRLF on both sides makes this compare whole header lines, so a longer origin that
        // merely begins with the allowed one would fail. Vary has to come directly after, since an
        // answer that depends on Origin must not be reused by a cache for another one.
        EXPECT_NE(answer.head.find("\r\nAccess-Control-Allow-Origin: " + allowed + "\r\nVary: Origin\r\n"), std::string::npos)
            << answer.head;
    }
}

// Defined before the table on purpose: objects in one source file are initialised in order of
// definition, and the rows below join this string into their requests.
const std::string loopback_host = "Host: 127.0.0.1:48520\r\n";

// Being an allowed extension is not enough: poll and an unknown path give it no header, as they
// are not among its routes. The OPTIONS rows carry no Host line, and the allowed extension still
// has its origin echoed there. The last row shows that a phone route grants nothing even to an
// origin at the server's own LAN address.
const CrossOriginCase cross_origin_cases[] = {
    {"status_for_an_extension", "GET /api/v1/status HTTP/1.1\r\n" + loopback_host + "Origin: chrome-extension://abc\r\n\r\n",
     "chrome-extension://abc"},
    {"logins_for_a_firefox_extension",
     "GET /api/v1/logins?url=a HTTP/1.1\r\n" + loopback_host + "Origin: moz-extension://0a-1b\r\n\r\n", "moz-extension://0a-1b"},
    {"session_for_an_extension",
     "GET /api/v1/connect/session HTTP/1.1\r\n" + loopback_host + "Origin: chrome-extension://abc\r\n\r\n",
     "chrome-extension://abc"},
    {"status_without_origin", "GET /api/v1/status HTTP/1.1\r\n" + loopback_host + "\r\n", ""},
    {"status_for_a_web_page", "GET /api/v1/status HTTP/1.1\r\n" + loopback_host + "Origin: http://127.0.0.2:8080\r\n\r\n", ""},
    {"status_for_an_extension_not_allowed",
     "GET /api/v1/status HTTP/1.1\r\n" + loopback_host + "Origin: chrome-extension://abcdef\r\n\r\n", ""},
    {"poll_for_an_extension",
     "GET /api/v1/connect/poll HTTP/1.1\r\n" + loopback_host + "Origin: chrome-extension://abc\r\n\r\n", ""},
    {"poll_for_a_web_page", "GET /api/v1/connect/poll HTTP/1.1\r\nOrigin: https://evil.example\r\n\r\n", ""},
    {"pair_for_a_web_page", phone_post("/api/v1/connect/pair", "{}"), ""},
    {"phone_page", phone_get("/mobile"), ""},
    {"unknown_path_for_an_extension", "GET /x HTTP/1.1\r\nOrigin: chrome-extension://abc\r\n\r\n", ""},
    {"preflight_for_an_extension", "OPTIONS /api/v1/logins HTTP/1.1\r\nOrigin: chrome-extension://abc\r\n\r\n",
     "chrome-extension://abc"},
    {"preflight_for_a_web_page", "OPTIONS /api/v1/logins HTTP/1.1\r\nOrigin: http://127.0.0.2:8080\r\n\r\n", ""},
    {"preflight_for_an_extension_not_allowed", "OPTIONS /api/v1/logins HTTP/1.1\r\nOrigin: moz-extension://ff-00\r\n\r\n", ""},
    {"preflight_of_a_phone_route", "OPTIONS /api/v1/connect/pair HTTP/1.1\r\nOrigin: http://192.168.0.10:48520\r\n\r\n", ""},
};

INSTANTIATE_TEST_SUITE_P(All, CrossOrigin, ::testing::ValuesIn(cross_origin_cases),
                         core::testing::case_name);

}  // namespace
}  // namespace tarvek::app::testing

#pragma once
// Test support for the server's routes: requests as the wire carries them, answers split into status,
// head and body, and a state on a temporary data directory asked through the router.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "apps/desktop/backend/app_state.h"
#include "apps/desktop/backend/open_vault_fixture.h"
#include "core/testing/scratch_folder.h"
#include "apps/desktop/server/router.h"

namespace tarvek::app::testing {

inline constexpr const char* test_lan_address = "192.168.0.10";

// The browser extensions the test servers allow, as the build setting would list them.
inline const std::vector<std::string> test_extension_origins = {"chrome-extension://abc", "moz-extension://0a-1b"};

struct SplitAnswer {
    int status = 0;
    std::string head;
    std::string body;
};

inline SplitAnswer split_answer(const std::string& bytes) {
    SplitAnswer answer;
    const auto blank = bytes.find("\r\n\r\n");
    answer.head = bytes.substr(0, blank);
    answer.body = blank == std::string::npos ? "" : bytes.substr(blank + 4);
    if (bytes.rfind("HTTP/1.1 ", 0) == 0) answer.status = std::stoi(bytes.substr(9, 3));
    return answer;
}

// A request as a program of the user's sends it: loopback Host, no Origin, no Sec-Fetch-Site.
inline std::string local_get(const std::string& target, std::uint16_t port = backend::default_server_port) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
}

// A request as the phone sends it: the LAN address in Host, a JSON body.
inline std::string phone_post(const std::string& target, const std::string& body = "") {
    return "POST " + target + " HTTP/1.1\r\nHost: 192.168.0.10:48520\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

inline std::string phone_get(const std::string& target) {
    return "GET " + target + " HTTP/1.1\r\nHost: 192.168.0.10:48520\r\n\r\n";
}

// The state and the clock of one test; requests go straight to the router.
class RouteHarness {
public:
    RouteHarness() : state(backend::make_app_state(dir.path())) {}

    SplitAnswer ask(const std::string& request, bool loopback = true, bool same_user = true) const {
        const auto bytes = raw(request, loopback, same_user);
        return bytes ? split_answer(*bytes) : SplitAnswer{};
    }

    // A loopback peer is of this user unless told otherwise.
    std::optional<std::string> raw(const std::string& request, bool loopback = true, bool same_user = true) const {
        const RouteContext context{.state = *state, .now = now, .lan_address = lan, .extension_origins = extension_origins};
        return answer_request(request, PeerFacts{.loopback = loopback, .same_user = loopback && same_user}, page_template,
                              context);
    }

    void advance(std::chrono::seconds by) { now += by; }

    core::testing::ScratchFolder dir;
    std::shared_ptr<backend::AppState> state;
    std::chrono::system_clock::time_point now = backend::test_instant();
    backend::LanAddress lan = [] { return std::string(test_lan_address); };
    std::vector<std::string> extension_origins = test_extension_origins;  // empty: a default build's
    std::string page_template = R"(S="{{SESSION_ID}}";M="{{SESSION_MODE}}";N="{{PAIRED_DEVICE_NAME}}";)";
};

}  // namespace tarvek::app::testing

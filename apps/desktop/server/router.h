#pragma once
// The routing table of the local server: from the bytes of one request to the bytes of its answer.
// No sockets: the connection reads, hands the bytes here and writes what comes back.

#include <optional>
#include <string>
#include <string_view>

#include "apps/desktop/server/http_answer.h"
#include "apps/desktop/server/route_context.h"

namespace tarvek::app {

struct PeerFacts {
    bool loopback = false;   // the peer's address is 127.0.0.0/8 or ::1
    bool same_user = false;  // the peer's socket belongs to this program's user account
};

// The answer to the request in bytes, which judge_request no longer finds incomplete; nothing when the
// connection is closed unanswered (a request line of fewer than two pieces, a lock left unusable). A
// request refused by judge_request gets its refusal and reaches no route. The status, logins and
// session routes answer only a loopback peer of this user whose Host names the loopback with the
// server's port and whose request has either no Origin and no Sec-Fetch-Site line at all (a program),
// or the Origin of an allowed extension (context.extension_origins); the logins and session routes,
// moreover, only when some extension is allowed. Any other request for them gets the 404 answer. Only
// these routes carry a cross-origin header, and only to echo an allowed extension's origin.
std::optional<std::string> answer_request(std::string_view bytes, PeerFacts peer, std::string_view phone_page_template,
                                          const RouteContext& context);

}  // namespace tarvek::app

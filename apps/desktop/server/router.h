#pragma once
// The routing table of the local server: from the bytes of one request to the bytes of its answer.
// No sockets: the connection reads, hands the bytes here and writes what comes back.

#include <string_view>

#include "apps/desktop/server/http_answer.h"
#include "apps/desktop/server/route_context.h"

namespace tarvek::app {

struct PeerFacts {
    bool loopback = false;  // the peer's address is 127.0.0.0/8 or ::1
};

// The answer to the request in bytes; nothing when the connection is closed unanswered (a request
// line of fewer than two pieces, a lock left unusable). The status, logins and session routes answer
// only a loopback peer whose request has no web page's Origin and whose Host names the loopback with
// the server's port; any other request for them gets the 404 answer.
RouteAnswer answer_request(std::string_view bytes, PeerFacts peer, std::string_view phone_page_template,
                           const RouteContext& context);

}  // namespace tarvek::app

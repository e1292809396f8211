#include "apps/desktop/server/router.h"

#include "apps/desktop/server/extension_routes.h"
#include "apps/desktop/server/http_request.h"
#include "apps/desktop/server/phone_routes.h"
#include "apps/desktop/server/request_locality.h"
#include "apps/desktop/server/session_routes.h"

namespace tarvek::app {
namespace {

bool request_is_local(const HttpRequest& request, PeerFacts peer, const RouteContext& context) {
    return peer.loopback && origin_is_local(request.head) && host_is_loopback(request.head, context.state.server_port);
}

RouteAnswer answer_get(const HttpRequest& request, PeerFacts peer, std::string_view page_template,
                       const RouteContext& context) {
    const std::string_view path = request.path;
    if (path == "/api/v1/status" || path == "/api/v1/logins" || path == "/api/v1/connect/session") {
        if (!request_is_local(request, peer, context)) return not_found_answer();
        if (path == "/api/v1/status") return status_route(context);
        if (path == "/api/v1/logins") return logins_route(request.query, context);
        return session_route(context);
    }
    if (path == "/api/v1/connect/poll") return poll_route(request.query, context);
    if (path == "/mobile") return phone_page_route(request.query, page_template, context);
    return not_found_answer();
}

RouteAnswer answer_post(const HttpRequest& request, const RouteContext& context) {
    if (request.path == "/api/v1/connect/approve") return approve_route(request.query, context);
    if (request.path == "/api/v1/connect/pair") return pair_route(request, context);
    if (request.path == "/api/v1/connect/unlock") return unlock_route(request, context);
    return not_found_answer();
}

}  // namespace

RouteAnswer answer_request(std::string_view bytes, PeerFacts peer, std::string_view phone_page_template,
                           const RouteContext& context) {
    const auto request = parse_request(bytes);
    if (!request) return std::nullopt;
    if (request->method == "OPTIONS") return std::string(preflight_answer());
    if (request->method == "GET") return answer_get(*request, peer, phone_page_template, context);
    if (request->method == "POST") return answer_post(*request, context);
    return not_found_answer();
}

}  // namespace tarvek::app

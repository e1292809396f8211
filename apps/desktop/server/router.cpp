#include "apps/desktop/server/router.h"

#include "apps/desktop/server/extension_routes.h"
#include "apps/desktop/server/http_request.h"
#include "apps/desktop/server/phone_routes.h"
#include "apps/desktop/server/request_locality.h"
#include "apps/desktop/server/session_routes.h"
#include "core/secret_buffer.h"

namespace tarvek::app {
namespace {

bool is_local_only_path(std::string_view path) {
    return path == "/api/v1/status" || path == "/api/v1/logins" || path == "/api/v1/connect/session";
}

// The logins and the phone's session are there for an allowed browser extension alone. Where none is
// allowed nobody reads them: any program of the user's, or an extension with access to the address,
// could otherwise read every password and pair itself as the phone.
bool is_extension_only_path(std::string_view path) { return path == "/api/v1/logins" || path == "/api/v1/connect/session"; }

// A browser marks every request it sends with Sec-Fetch-Site, but an extension with access to the
// address sets that line and the Origin as it likes: only an allowed extension's Origin speaks for a
// browser's request. A request with neither the line nor an Origin comes from a program of the user's.
bool request_is_local(const HttpRequest& request, const RequestOrigin& origin, PeerFacts peer, const RouteContext& context) {
    const bool vouched = origin.kind == RequestOrigin::Kind::extension ||
                         (origin.kind == RequestOrigin::Kind::none && !sent_by_a_browser(request.head));
    return peer.loopback && peer.same_user && vouched && host_is_loopback(request.head, context.state.server_port);
}

RouteAnswer answer_get(const HttpRequest& request, bool local, std::string_view page_template, const RouteContext& context) {
    const std::string_view path = request.path;
    if (is_local_only_path(path)) {
        if (!local) return not_found_answer();
        if (is_extension_only_path(path) && context.extension_origins.empty()) return not_found_answer();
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

std::optional<HttpAnswer> refusal(RequestReading reading) {
    switch (reading) {
    case RequestReading::malformed: return malformed_request_answer();
    case RequestReading::head_too_large: return head_too_large_answer();
    case RequestReading::body_too_large: return body_too_large_answer();
    case RequestReading::incomplete:
    case RequestReading::complete: break;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> answer_request(std::string_view bytes, PeerFacts peer, std::string_view phone_page_template,
                                          const RouteContext& context) {
    if (const auto refused = refusal(judge_request(bytes, true))) return answer_bytes(*refused, std::nullopt);
    auto request = parse_request(bytes);
    if (!request) return std::nullopt;
    // The request's copies may hold a phone's secret.
    struct WipeOnExit {
        HttpRequest& request;
        ~WipeOnExit() {
            core::wipe_secret(request.body.data(), request.body.size());
            core::wipe_secret(request.query.data(), request.query.size());
            core::wipe_secret(request.head.data(), request.head.size());
        }
    } wipe_request{*request};

    const auto origin = request_origin(request->head, context.extension_origins);
    // Only an allowed extension reads these routes from a page of its own; nothing else gets a cross-origin grant.
    std::optional<std::string_view> allowed_origin;
    if (is_local_only_path(request->path) && origin.kind == RequestOrigin::Kind::extension) allowed_origin = origin.value;

    RouteAnswer answer;
    if (request->method == "OPTIONS") answer = allowed_origin ? preflight_answer() : not_found_answer();
    else if (request->method == "GET")
        answer = answer_get(*request, request_is_local(*request, origin, peer, context), phone_page_template, context);
    else if (request->method == "POST") answer = answer_post(*request, context);
    else answer = not_found_answer();
    if (!answer) return std::nullopt;
    std::string answered = answer_bytes(*answer, allowed_origin);
    // The body may hold stored logins; only the bytes to send keep them.
    core::wipe_secret(answer->body.data(), answer->body.size());
    return answered;
}

}  // namespace tarvek::app

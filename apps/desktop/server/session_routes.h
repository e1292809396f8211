#pragma once
// The routes around the pending phone session: hand it to a local caller, report on it, approve it,
// and serve the phone page filled for it.

#include <string_view>

#include "apps/desktop/server/http_answer.h"
#include "apps/desktop/server/route_context.h"

namespace tarvek::app {

// GET /api/v1/connect/session (local only): the pending session when it has not expired, otherwise a
// new pairing session that replaces it.
RouteAnswer session_route(const RouteContext& context);

// GET /api/v1/connect/poll?session_id=...: the session's flags when the id is the pending one's.
RouteAnswer poll_route(std::string_view query, const RouteContext& context);

// POST /api/v1/connect/approve?session_id=...: approves the pending session named in the query.
RouteAnswer approve_route(std::string_view query, const RouteContext& context);

// GET /mobile?session=...&mode=...: the phone page over the given template.
RouteAnswer phone_page_route(std::string_view query, std::string_view page_template, const RouteContext& context);

}  // namespace tarvek::app

#pragma once
// The browser extension's two routes: whether the program runs with its vault open, and the stored
// logins that match a web address, passwords included. Both are local only (the router checks).

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "apps/desktop/server/http_answer.h"
#include "apps/desktop/server/route_context.h"
#include "core/models/vault.h"

namespace tarvek::app {

// GET /api/v1/status.
RouteAnswer status_route(const RouteContext& context);

// GET /api/v1/logins?url=...: the matching logins in vault order, or the locked answer.
RouteAnswer logins_route(std::string_view query, const RouteContext& context);

// The six-key entry of a login item; nothing when the item's payload is not a login.
std::optional<nlohmann::json> login_entry_json(const core::VaultItem& item);

}  // namespace tarvek::app

#pragma once
// The browser extension's two routes: whether the program runs with its vault open, and the stored
// logins that match a web address, passwords included. Both are local only (the router checks).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/desktop/server/http_answer.h"
#include "apps/desktop/server/route_context.h"
#include "core/models/vault.h"

namespace tarvek::app {

// GET /api/v1/status.
RouteAnswer status_route(const RouteContext& context);

// GET /api/v1/logins?url=...: the matching logins in vault order, or the locked answer.
RouteAnswer logins_route(std::string_view query, const RouteContext& context);

// One match of the logins route. It holds a password: wipe() it once written.
struct LoginEntry {
    std::string id;
    std::string password;
    std::string title;
    std::optional<std::string> totp_secret;
    std::string url;
    std::string username;

    void wipe();
};

// Appends the six-key entry of a login item to `out`; false, appending nothing, when the item's payload
// is not a login.
bool append_login_entry(std::vector<LoginEntry>& out, const core::VaultItem& item);

}  // namespace tarvek::app

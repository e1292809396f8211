#pragma once
// The paired phone's two requests: pairing seals the open vault's key with the phone's secret into
// the slot file; unlocking opens that key with the secret and opens the vault file with it.

#include <optional>
#include <string_view>

#include "apps/desktop/server/http_request.h"
#include "apps/desktop/server/http_answer.h"
#include "apps/desktop/server/route_context.h"
#include "core/crypto/key.h"

namespace tarvek::app {

// 64 hex digits (either case) with Unicode white space around them allowed; nothing otherwise.
std::optional<core::Key> parse_hex_key(std::string_view text);

// POST /api/v1/connect/pair: session_id, device_id, device_name, device_secret.
RouteAnswer pair_route(const HttpRequest& request, const RouteContext& context);

// POST /api/v1/connect/unlock: session_id, device_id, device_secret.
RouteAnswer unlock_route(const HttpRequest& request, const RouteContext& context);

}  // namespace tarvek::app

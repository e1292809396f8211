#pragma once
// What every route of the local server is given besides the request: the shared state, the instant
// of the request and the way to learn the computer's LAN address (tests pass their own); and, for the
// routing table, the browser extensions allowed to read the local-only routes.

#include <chrono>
#include <span>
#include <string>

#include "apps/desktop/backend/app_state.h"
#include "apps/desktop/backend/commands/connect_commands.h"

namespace tarvek::app {

struct RouteContext {
    backend::AppState& state;
    std::chrono::system_clock::time_point now;
    const backend::LanAddress& lan_address;
    std::span<const std::string> extension_origins = {};
};

}  // namespace tarvek::app

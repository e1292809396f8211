#pragma once
// What every route of the local server is given besides the request: the shared state, the instant
// of the request and the way to learn the computer's LAN address (tests pass their own).

#include <chrono>

#include "apps/desktop/backend/app_state.h"
#include "apps/desktop/backend/commands/connect_commands.h"

namespace tarvek::app {

struct RouteContext {
    backend::AppState& state;
    std::chrono::system_clock::time_point now;
    const backend::LanAddress& lan_address;
};

}  // namespace tarvek::app

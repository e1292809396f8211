#pragma once
// The command dispatcher: the one handler of the page's commands, for every front end.

#include <chrono>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "apps/desktop/backend/app_state.h"
#include "apps/desktop/backend/command_request.h"
#include "apps/desktop/backend/runtime.h"
#include "apps/desktop/backend/updater/update_settings.h"
#include "apps/desktop/backend/url_launcher.h"

namespace tarvek::backend {

using Clock = std::function<std::chrono::system_clock::time_point()>;

// What the commands reach besides their arguments. Everything must outlive the requests, task
// commands included.
struct CommandServices {
    AppState& state;
    Runtime& runtime;             // runs the task commands
    UrlLauncher& url_launcher;    // open_external_url
    Clock clock = [] { return std::chrono::system_clock::now(); };
    std::function<std::string()> lan_ip = {};  // empty: get_local_lan_ip() with its default probe
    UpdaterSettings updater = built_in_updater_settings();  // check_app_update, install_app_update
};

// The command names, in the order of the command table.
std::span<const std::string_view> command_names();

// Each command with the argument keys it reads from a request, in the order of the command table.
struct CommandKeys {
    std::string_view name;
    std::span<const std::string_view> args;
};
std::span<const CommandKeys> command_keys();

// Runs one request. Commands that run at once have answered when this returns; the task commands
// (check_app_update, install_app_update) are handed to the runtime and answer later. Names are
// compared exactly; for any other name the request is rejected with command_not_found_text and the
// result is false. Each command reads its arguments in its row's order; the first missing or
// unreadable one rejects the request and the command does not run.
bool dispatch_command(CommandRequest request, CommandServices& services);

}  // namespace tarvek::backend

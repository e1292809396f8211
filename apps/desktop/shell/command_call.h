#pragma once
// One command from the page as the shell hands it on, and the handler that takes it.

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/result.h"

namespace tarvek::app {

// A command's outcome: the compact JSON answer, or the error text the page receives.
using CommandOutcome = core::Result<std::string, std::string>;

struct CommandCall {
    std::string name;
    nlohmann::json args;
    // Called exactly once, from any thread; the shell carries the outcome back to the page's thread.
    std::function<void(CommandOutcome)> answer;
};

using CommandHandler = std::function<void(CommandCall)>;

// Reads the bridge's message text, {"cmd": "<name>", "args": <any>}. Fails with the text the page
// receives when it is not such an object; the arguments are checked later, by the command.
core::Result<CommandCall, std::string> parse_bridge_message(std::string_view text);

}  // namespace tarvek::app

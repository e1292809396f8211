#pragma once
// The bridge's message from the page: a command name and its arguments, as JSON text.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/result.h"

namespace tarvek::app {

struct BridgeMessage {
    std::string name;
    nlohmann::json args;
};

// Reads {"cmd": "<name>", "args": <any>}; absent args are an empty object. Fails with the text the page
// receives when the message is not such an object; the arguments are checked later, by the command.
core::Result<BridgeMessage, std::string> parse_bridge_message(std::string_view text);

}  // namespace tarvek::app

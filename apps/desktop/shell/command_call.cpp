/*
 * Turns the page's message text into a command name and its arguments.
 */
#include "apps/desktop/shell/command_call.h"

namespace tarvek::app {

core::Result<CommandCall, std::string> parse_bridge_message(std::string_view text) {
    // With exceptions off, malformed text yields a discarded value, which is no object and so
    // takes the error return below.
    auto message = nlohmann::json::parse(text, nullptr, false);
    if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) {
        return core::make_unexpected(std::string("Pedido inválido: falta o nome do comando."));
    }
    CommandCall call;
    call.name = message["cmd"].get<std::string>();
    call.args = message.contains("args") ? std::move(message["args"]) : nlohmann::json::object();
    return call;
}

}  // namespace tarvek::app

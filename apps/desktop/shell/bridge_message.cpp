#include "apps/desktop/shell/bridge_message.h"

namespace tarvek::app {

core::Result<BridgeMessage, std::string> parse_bridge_message(std::string_view text) {
    auto message = nlohmann::json::parse(text, nullptr, false);
    if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) {
        return core::make_unexpected(std::string("Pedido inválido: falta o nome do comando."));
    }
    BridgeMessage parsed{message["cmd"].get<std::string>(), nlohmann::json::object()};
    if (message.contains("args")) parsed.args = std::move(message["args"]);
    return parsed;
}

}  // namespace tarvek::app

#include "apps/desktop/shell/bridge_message.h"

#include <glib.h>

#include <cstring>
#include <memory>

#include "apps/desktop/request_text/request_limits.h"

namespace tarvek::app {

namespace {
constexpr std::string_view name_prefix = "{\"cmd\":\"";
constexpr std::size_t longest_name = 64;
}  // namespace

std::string_view leading_command_name(std::string_view text) {
    if (!text.starts_with(name_prefix)) return {};
    const std::string_view rest = text.substr(name_prefix.size(), longest_name + 1);
    const auto end = rest.find_first_of("\"\\");
    if (end == std::string_view::npos || rest[end] != '"') return {};
    return rest.substr(0, end);
}

void hand_over_message(JSCValue* value, backend::Responder responder, const CommandHandler& handler) {
    if (!jsc_value_is_string(value)) {
        responder.reject(invalid_bridge_message_text);
        return;
    }
    std::unique_ptr<char, decltype(&g_free)> text(jsc_value_to_string(value), &g_free);
    const std::size_t size = text ? std::strlen(text.get()) : 0;
    if (size > backend::max_request_bytes) {
        responder.reject(backend::request_too_large_text());
        return;
    }
    std::string message(text.get(), size);
    text.reset();
    std::string name(leading_command_name(message));
    handler(backend::CommandRequest{
        .name = std::move(name),
        .args = backend::CommandPayload::message(std::move(message), invalid_bridge_message_text),
        .responder = std::move(responder)});
}

}  // namespace tarvek::app

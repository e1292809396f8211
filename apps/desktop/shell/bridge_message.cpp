/*
 * Turns a script value into a command request without parsing its JSON. The text is taken out and
 * measured, a name is read from its fixed opening for routing, and the whole text then goes to the
 * handler together with the responder; a refused value is answered here and never reaches the
 * handler.
 */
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
    // One character more than the longest name leaves room for the closing quote: a 64-character
    // name still fits, while one of 65 shows no quote in the window and yields an empty name.
    const std::string_view rest = text.substr(name_prefix.size(), longest_name + 1);
    const auto end = rest.find_first_of("\"\\");
    if (end == std::string_view::npos || rest[end] != '"') return {};
    return rest.substr(0, end);
}

namespace {

// The message's text; false for a value that is no string or a text over the limit.
bool take_text(JSCValue* value, std::string& out, bool& too_large) {
    too_large = false;
    if (!jsc_value_is_string(value)) return false;
    std::unique_ptr<char, decltype(&g_free)> text(jsc_value_to_string(value), &g_free);
    const std::size_t size = text ? std::strlen(text.get()) : 0;
    // A text of exactly the limit passes.
    too_large = size > backend::max_request_bytes;
    if (too_large) return false;
    out.assign(text.get(), size);
    return true;
}

}  // namespace

void hand_over_message(JSCValue* value, backend::Responder responder, const CommandHandler& handler) {
    std::string message;
    bool too_large = false;
    if (!take_text(value, message, too_large)) {
        responder.reject(too_large ? backend::request_too_large_text() : std::string(invalid_bridge_message_text));
        return;
    }
    // Copied before the message is moved below, because the returned view points into it.
    std::string name(leading_command_name(message));
    handler(backend::CommandRequest{
        .name = std::move(name),
        .args = backend::CommandPayload::message(std::move(message), invalid_bridge_message_text),
        .responder = std::move(responder)});
}

}  // namespace tarvek::app

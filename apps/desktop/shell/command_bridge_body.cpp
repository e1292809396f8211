/*
 * Takes a bridge request from its body stream to the command handler on one worker thread. push()
 * references the stream and queues it with its responder; the worker's read() collects the bytes
 * in a secret buffer, then either rejects through the responder or passes the whole text on with a
 * name for routing. The stream reference taken in push() goes back through an idle callback,
 * whether the job was read or turned away.
 */
#include "apps/desktop/shell/command_bridge_body.h"

#include <algorithm>

#include "apps/desktop/backend/command_queue.h"
#include "apps/desktop/request_text/request_limits.h"

namespace tarvek::app {

namespace {
constexpr std::string_view name_prefix = "{\"cmd\":\"";
constexpr std::size_t longest_name = 64;
constexpr std::size_t first_buffer = std::size_t{64} << 10;

gboolean release_on_main_thread(gpointer body) {
    g_object_unref(body);
    return G_SOURCE_REMOVE;
}

}  // namespace

std::string_view leading_command_name(std::string_view text) {
    if (!text.starts_with(name_prefix)) return {};
    // One character past the longest name keeps room for the closing quote: a 64-character name is
    // still found, a 65-character one shows no quote and yields an empty name.
    const std::string_view rest = text.substr(name_prefix.size(), longest_name + 1);
    const auto end = rest.find_first_of("\"\\");
    if (end == std::string_view::npos || rest[end] != '"') return {};
    return rest.substr(0, end);
}

BodyRead read_message_body(GInputStream* body, core::SecretBuffer& out) {
    out.clear();
    if (body == nullptr) return BodyRead::ok;
    // The spare byte tells a text of exactly the limit from a longer one. It also means a read
    // never asks for zero bytes, whose result of 0 would pass for the end.
    constexpr std::size_t most = request_text::max_request_bytes + 1;
    std::size_t size = 0;
    for (;;) {
        // WebKit's body stream hands over a whole in-memory part per read, so the buffer doubles rarely.
        if (size == out.size()) out.resize(std::min(most, std::max(first_buffer, out.size() * 2)));
        const gssize got =
            g_input_stream_read(body, out.data() + size, out.size() - size, nullptr, nullptr);
        if (got < 0) {
            out.clear();
            return BodyRead::failed;
        }
        if (got == 0) break;
        size += static_cast<std::size_t>(got);
        if (size > request_text::max_request_bytes) {
            out.clear();
            return BodyRead::too_large;
        }
    }
    out.resize(size);
    return BodyRead::ok;
}

void hand_over_message(GInputStream* body, backend::Responder responder, const CommandHandler& handler) {
    core::SecretBuffer message;
    const BodyRead read = read_message_body(body, message);
    if (read == BodyRead::too_large) {
        responder.reject(request_text::request_too_large_text());
        return;
    }
    if (read == BodyRead::failed || message.empty()) {
        responder.reject(invalid_bridge_message_text);
        return;
    }
    // Copied out before the move below, since the view points into the message.
    std::string name(leading_command_name(message.view()));
    handler(backend::CommandRequest{
        .name = std::move(name),
        .args = backend::CommandPayload::message(std::move(message), invalid_bridge_message_text),
        .responder = std::move(responder)});
}

BridgeReader::BridgeReader(CommandHandler handler)
    : handler_(std::move(handler)), worker_([this](Job job) { read(std::move(job)); }) {}

void BridgeReader::push(GInputStream* body, backend::Responder responder) {
    if (body != nullptr) g_object_ref(body);
    if (auto refused = worker_.push(Job{body, std::move(responder)})) {
        refused->responder.reject(backend::shutting_down_text);
        if (body != nullptr) g_idle_add_full(G_PRIORITY_DEFAULT, release_on_main_thread, body, nullptr);
    }
}

void BridgeReader::read(Job job) const {
    hand_over_message(job.body, std::move(job.responder), handler_);
    // Posted even when no main loop runs here, so the release never happens on this thread.
    if (job.body != nullptr) g_idle_add_full(G_PRIORITY_DEFAULT, release_on_main_thread, job.body, nullptr);
}

}  // namespace tarvek::app

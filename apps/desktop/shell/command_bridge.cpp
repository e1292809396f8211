#include "apps/desktop/shell/command_bridge.h"

#include <openssl/crypto.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include "apps/desktop/shell/app_config.h"
#include "apps/desktop/shell/navigation_policy.h"
#include "core/random.h"
#include "core/secret_buffer.h"
#include "core/text/hex.h"

namespace tarvek::embedded {
extern const std::string_view bridge_user_script;
extern const std::string_view bridge_world_script;
}

namespace tarvek::app {
namespace {

// An answer may be the whole vault: WebKit has read it once the stream lets it go, and the buffer
// wipes itself.
void free_text(gpointer text) { delete static_cast<core::SecretBuffer*>(text); }

WebKitURISchemeResponse* text_response(guint status, const char* reason, const char* content_type,
                                       core::SecretBuffer text, const char* allow = nullptr) {
    auto* owned = new core::SecretBuffer(std::move(text));
    GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(), free_text, owned);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    g_object_unref(stream);
    g_bytes_unref(bytes);
    webkit_uri_scheme_response_set_status(response, status, reason);
    webkit_uri_scheme_response_set_content_type(response, content_type);
    // WebKit drops the response's content type once headers are set, so it travels as a header too.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", content_type);
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    if (allow != nullptr) soup_message_headers_append(headers, "Allow", allow);
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    return response;
}

constexpr const char* plain_text = "text/plain; charset=utf-8";

void finish(WebKitURISchemeRequest* request, WebKitURISchemeResponse* response) {
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

// A request waiting for its command's answer; it keeps the request alive until then.
struct PendingAnswer {
    WebKitURISchemeRequest* request;
    backend::CommandAnswer answer;
};

gboolean send_answer_on_main_thread(gpointer data) {
    std::unique_ptr<PendingAnswer> pending(static_cast<PendingAnswer*>(data));
    finish(pending->request, command_answer_response(std::move(pending->answer)));
    g_object_unref(pending->request);
    return G_SOURCE_REMOVE;
}

// The responder answers exactly once, perhaps on another thread, and hands the answer to the main loop,
// which sends it and releases the request there.
backend::Responder responder_for(WebKitURISchemeRequest* request) {
    auto* pending = new PendingAnswer{WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), {}};
    return backend::Responder([pending](backend::CommandAnswer answer) {
        pending->answer = std::move(answer);
        g_idle_add_full(G_PRIORITY_DEFAULT, send_answer_on_main_thread, pending, nullptr);
    });
}

// Only the app's own page may send commands; the navigation lock keeps every other page out of the view.
bool from_app_page(WebKitWebView* view) {
    const char* uri = view == nullptr ? nullptr : webkit_web_view_get_uri(view);
    return uri != nullptr && judge_navigation(uri, false) == NavigationVerdict::allow;
}

void add_top_frame_script(WebKitUserContentManager* manager, const std::string& source, const char* world) {
    const std::string origin_pattern = std::string(app_origin) + "/*";
    const char* allow_list[] = {origin_pattern.c_str(), nullptr};
    WebKitUserScript* script =
        world == nullptr ? webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr)
                         : webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                                            allow_list, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

// The token exists only in this script world, and the only script of that world runs in the app page's
// top frame: neither the page's own scripts nor a sub-frame can read it.
constexpr const char* bridge_world = "tarvek-bridge";

}  // namespace

std::string new_bridge_token() {
    std::array<std::uint8_t, 32> bytes{};
    core::random_bytes(bytes);
    std::string token;
    token.reserve(bytes.size() * 2);
    core::append_hex(token, bytes);
    core::wipe_secret(bytes.data(), bytes.size());
    return token;
}

BridgeVerdict judge_bridge_request(const char* method, const char* token, std::string_view expected) {
    if (method == nullptr || std::string_view(method) != "POST") return BridgeVerdict::wrong_method;
    if (token == nullptr || expected.empty()) return BridgeVerdict::refuse;
    // The length is no secret (every token has the same); the bytes are compared in constant time.
    if (std::strlen(token) != expected.size()) return BridgeVerdict::refuse;
    return CRYPTO_memcmp(token, expected.data(), expected.size()) == 0 ? BridgeVerdict::accept
                                                                       : BridgeVerdict::refuse;
}

WebKitURISchemeResponse* command_answer_response(backend::CommandAnswer answer) {
    if (answer.ok) return text_response(200, "OK", "application/json; charset=utf-8", std::move(answer.text));
    return text_response(422, "Unprocessable Content", plain_text, std::move(answer.text));
}

WebKitURISchemeResponse* refusal_response(bool wrong_method) {
    core::SecretBuffer text(bridge_refusal_text);
    if (wrong_method) return text_response(405, "Method Not Allowed", plain_text, std::move(text), "POST");
    return text_response(403, "Forbidden", plain_text, std::move(text));
}

CommandBridge::CommandBridge(CommandHandler handler, std::string token)
    : token_(std::move(token)), reader_(std::move(handler)) {}

void CommandBridge::install_scripts(WebKitUserContentManager* manager) const {
    add_top_frame_script(manager, std::string(embedded::bridge_user_script), nullptr);
    // The world's script is a function of where and how to send; the token is plain hex.
    // Appended piece by piece: GCC 12 at -O3 misreads "(" + std::string(...) as an overlapping copy.
    std::string world_source = "(";
    world_source += embedded::bridge_world_script;
    world_source += ")({address: '";
    world_source += app_origin;
    world_source += bridge_path;
    world_source += "', header: '";
    world_source += bridge_token_header;
    world_source += "', token: '";
    world_source += token_;
    world_source += "'});";
    add_top_frame_script(manager, world_source, bridge_world);
}

BridgeVerdict CommandBridge::admit(const char* method, SoupMessageHeaders* headers, bool app_page) const {
    const char* token =
        headers == nullptr ? nullptr : soup_message_headers_get_one(headers, bridge_token_header);
    const BridgeVerdict verdict = judge_bridge_request(method, token, token_);
    if (verdict == BridgeVerdict::accept && !app_page) return BridgeVerdict::refuse;
    return verdict;
}

void CommandBridge::handle(WebKitURISchemeRequest* request) {
    const BridgeVerdict verdict =
        admit(webkit_uri_scheme_request_get_http_method(request), webkit_uri_scheme_request_get_http_headers(request),
              from_app_page(webkit_uri_scheme_request_get_web_view(request)));
    if (verdict != BridgeVerdict::accept) {
        finish(request, refusal_response(verdict == BridgeVerdict::wrong_method));
        return;
    }
    GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
    hand_over(body, responder_for(request));
    if (body != nullptr) g_object_unref(body);  // the reader holds its own reference
}

}  // namespace tarvek::app

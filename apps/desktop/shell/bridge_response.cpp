/*
 * Builds the scheme responses for the command bridge: a command's answer, or a refusal. Both go
 * through text_response, which passes ownership along a chain: the response holds the stream, the
 * stream holds the bytes, and the bytes own the text. When the last holder lets go, free_text
 * wipes and deletes it.
 */
#include "apps/desktop/shell/bridge_response.h"

#include <string>

#include "apps/desktop/shell/bridge_request.h"
#include "core/secret_buffer.h"

namespace tarvek::app {
namespace {

// An answer may be the whole vault: WebKit has read it once the stream lets it go.
void free_text(gpointer text) {
    auto* owned = static_cast<std::string*>(text);
    core::wipe_secret(owned->data(), owned->size());
    delete owned;
}

WebKitURISchemeResponse* text_response(guint status, const char* reason, const char* content_type, std::string text,
                                       const char* allow = nullptr) {
    // On the heap because the bytes object points into this string without copying it; the string
    // must stay in place until free_text runs.
    auto* owned = new std::string(std::move(text));
    GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(), free_text, owned);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    // Drops the local references only; the stream keeps the bytes and the response keeps the
    // stream.
    g_object_unref(stream);
    g_bytes_unref(bytes);
    webkit_uri_scheme_response_set_status(response, status, reason);
    webkit_uri_scheme_response_set_content_type(response, content_type);
    // WebKit drops the response's content type once headers are set, so it travels as a header too.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", content_type);
    // Keeps answers, which may hold vault data, out of caches.
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    if (allow != nullptr) soup_message_headers_append(headers, "Allow", allow);
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    return response;
}

constexpr const char* plain_text = "text/plain; charset=utf-8";

}  // namespace

// The status tells the page how to read the body: 200 carries JSON, 422 a plain error text from
// the command.
WebKitURISchemeResponse* command_answer_response(backend::CommandAnswer answer) {
    if (answer.ok) return text_response(200, "OK", "application/json; charset=utf-8", std::move(answer.text));
    return text_response(422, "Unprocessable Content", plain_text, std::move(answer.text));
}

// Both refusals carry the same text; a wrong method also names POST in the Allow header, which
// HTTP requires with a 405.
WebKitURISchemeResponse* refusal_response(bool wrong_method) {
    if (wrong_method) return text_response(405, "Method Not Allowed", plain_text, bridge_refusal_text, "POST");
    return text_response(403, "Forbidden", plain_text, bridge_refusal_text);
}

}  // namespace tarvek::app

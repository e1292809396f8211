/*
 * Answers the web view's requests for the app's scheme from inside the program. WebKit calls
 * on_scheme_request for each one: the bridge's exact address goes to the command bridge, and the
 * rest is looked up among the page's assets. Both handlers reach their data through one Scheme
 * object, made at registration and passed back by WebKit with each call.
 */
#include "apps/desktop/shell/app_scheme.h"

#include <string>

#include "apps/desktop/shell/app_config.h"
#include "apps/desktop/shell/asset_response.h"

namespace tarvek::app {
namespace {

struct Scheme {
    // Borrowed, not owned, so the context must outlive the registration.
    const AppContext& context;
    std::unique_ptr<CommandBridge> bridge;
};

void answer_asset_request(WebKitURISchemeRequest* request, const AppContext& context) {
    const AssetResponse answer = respond_to_asset_request(context, webkit_uri_scheme_request_get_uri(request));

    // The bytes live in the asset table for the whole run, so the stream reads them in place.
    GInputStream* stream = g_memory_input_stream_new_from_data(answer.body.data(),
                                                               static_cast<gssize>(answer.body.size()), nullptr);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(answer.body.size()));
    // The std::string copies supply the terminating null that the C calls need, and live until
    // each call returns.
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status),
                                          std::string(answer.reason).c_str());
    webkit_uri_scheme_response_set_content_type(response, std::string(answer.content_type).c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : answer.headers) {
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    // Gives up the references made here; the response holds its own to the stream, and the request
    // its own to the response.
    g_object_unref(response);
    g_object_unref(stream);
}

// The bridge's address exactly, in the app's host: a query or another host is no bridge request.
bool is_bridge_address(const char* uri) {
    // A null address is read as empty, since a string_view must not be built from null.
    const std::string_view address(uri == nullptr ? "" : uri);
    return address.starts_with(app_origin) && address.substr(app_origin.size()) == bridge_path;
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    auto& scheme = *static_cast<Scheme*>(data);
    // Each request goes to one handler only, hence the return after the bridge.
    if (is_bridge_address(webkit_uri_scheme_request_get_uri(request))) {
        scheme.bridge->handle(request);
        return;
    }
    answer_asset_request(request, scheme.context);
}

}  // namespace

void register_app_scheme(WebKitWebContext* web_context, const AppContext& context,
                         std::unique_ptr<CommandBridge> bridge) {
    const std::string name(app_scheme);
    // The web context takes over the Scheme; the last argument deletes it, and the bridge with it,
    // when the registration ends.
    webkit_web_context_register_uri_scheme(web_context, name.c_str(), on_scheme_request,
                                           new Scheme{context, std::move(bridge)},
                                           [](gpointer data) { delete static_cast<Scheme*>(data); });
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
    webkit_security_manager_register_uri_scheme_as_secure(security, name.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, name.c_str());
}

}  // namespace tarvek::app

#include "apps/desktop/shell/command_bridge.h"

#include <memory>
#include <string>
#include <string_view>

#include "apps/desktop/shell/app_config.h"
#include "apps/desktop/shell/bridge_message.h"
#include "apps/desktop/shell/navigation_policy.h"

namespace tarvek::embedded {
extern const std::string_view bridge_user_script;
extern const std::string_view bridge_world_script;
}

namespace tarvek::app {
namespace {

struct Bridge {
    WebKitWebView* view;
    CommandHandler handler;
};

// The page's pending promise: the reply and the script context its answer value is made in.
struct PendingReply {
    WebKitScriptMessageReply* reply;
    JSCContext* context;
    backend::CommandAnswer answer;

    PendingReply(WebKitScriptMessageReply* from, JSCValue* value)
        : reply(webkit_script_message_reply_ref(from)),
          context(JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)))) {}
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;
    ~PendingReply() {
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    }
};

void send_reply(const PendingReply& pending) {
    if (pending.answer.ok) {
        // The answer travels as its JSON text; the bridge object parses it in the page.
        JSCValue* value = jsc_value_new_string(pending.context, pending.answer.text.c_str());
        webkit_script_message_reply_return_value(pending.reply, value);
        g_object_unref(value);
    } else {
        webkit_script_message_reply_return_error_message(pending.reply, pending.answer.text.c_str());
    }
}

gboolean send_reply_on_main_thread(gpointer data) {
    std::unique_ptr<PendingReply> pending(static_cast<PendingReply*>(data));
    send_reply(*pending);
    return G_SOURCE_REMOVE;
}

// Only the app's own page may send commands; the navigation lock keeps every other page out of the view.
bool from_app_page(WebKitWebView* view) {
    const char* uri = webkit_web_view_get_uri(view);
    return uri != nullptr && judge_navigation(uri, false) == NavigationVerdict::allow;
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
    auto* bridge = static_cast<Bridge*>(data);
    auto pending = std::make_unique<PendingReply>(reply, value);
    if (!from_app_page(bridge->view)) {
        pending->answer = {false, "Pedido recusado: origem não permitida."};
        send_reply(*pending);
        return TRUE;
    }
    // The responder answers exactly once, perhaps on a worker thread, and hands the pending reply to the
    // main loop, which sends it and releases the WebKit objects there.
    backend::Responder responder([raw = pending.release()](backend::CommandAnswer answer) {
        raw->answer = std::move(answer);
        g_main_context_invoke(nullptr, send_reply_on_main_thread, raw);
    });
    hand_over_message(value, std::move(responder), bridge->handler);
    return TRUE;
}

void add_top_frame_script(WebKitUserContentManager* manager, std::string_view text, const char* world) {
    const std::string source(text);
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

// The message channel exists only in this script world, and the only script of that world runs in the
// app page's top frame: a sub-frame has nothing that could post to it.
constexpr const char* bridge_world = "tarvek-bridge";

}  // namespace

void install_command_bridge(WebKitUserContentManager* manager, WebKitWebView* view, CommandHandler handler) {
    add_top_frame_script(manager, embedded::bridge_user_script, nullptr);
    add_top_frame_script(manager, embedded::bridge_world_script, bridge_world);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, "tarvek", bridge_world);
    auto* bridge = new Bridge{view, std::move(handler)};
    g_signal_connect_data(manager, "script-message-with-reply-received::tarvek", G_CALLBACK(on_message), bridge,
                          [](gpointer data, GClosure*) { delete static_cast<Bridge*>(data); }, GConnectFlags{});
}

}  // namespace tarvek::app

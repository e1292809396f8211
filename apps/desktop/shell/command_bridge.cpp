#include "apps/desktop/shell/command_bridge.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "apps/desktop/shell/app_config.h"
#include "apps/desktop/shell/navigation_policy.h"

namespace tarvek::embedded {
extern const std::string_view bridge_user_script;
}

namespace tarvek::app {
namespace {

constexpr const char* channel_name = "tarvek";

struct Bridge {
    WebKitWebView* view;
    CommandHandler handler;
};

// A pending answer; owns references to the reply and to the context its value is made in.
struct PendingReply {
    WebKitScriptMessageReply* reply;
    JSCContext* context;
    CommandOutcome outcome = std::string();

    ~PendingReply() {
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    }
};

void send_reply(PendingReply& pending) {
    if (pending.outcome) {
        JSCValue* value = jsc_value_new_string(pending.context, pending.outcome->c_str());
        webkit_script_message_reply_return_value(pending.reply, value);
        g_object_unref(value);
    } else {
        webkit_script_message_reply_return_error_message(pending.reply, pending.outcome.error().c_str());
    }
}

gboolean send_reply_on_main_thread(gpointer data) {
    std::unique_ptr<PendingReply> pending(static_cast<PendingReply*>(data));
    send_reply(*pending);
    return G_SOURCE_REMOVE;
}

// Shared by the copies of a call's answer: the first answer is sent, later ones are dropped, and a call
// dropped unanswered still settles the page's promise.
struct ReplySlot {
    std::unique_ptr<PendingReply> pending;
    std::mutex mutex;

    void settle(CommandOutcome outcome) {
        std::unique_ptr<PendingReply> taken;
        {
            std::lock_guard lock(mutex);
            taken = std::move(pending);
        }
        if (!taken) return;
        taken->outcome = std::move(outcome);
        g_main_context_invoke(nullptr, send_reply_on_main_thread, taken.release());
    }

    ~ReplySlot() { settle(core::make_unexpected(std::string("O comando terminou sem resposta."))); }
};

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
    auto* bridge = static_cast<Bridge*>(data);
    auto pending = std::make_unique<PendingReply>(webkit_script_message_reply_ref(reply),
                                                  JSC_CONTEXT(g_object_ref(jsc_value_get_context(value))));
    // Only the app's own page may send commands; the navigation lock keeps other pages out of the view.
    const char* page_uri = webkit_web_view_get_uri(bridge->view);
    if (page_uri == nullptr || judge_navigation(page_uri, false) != NavigationVerdict::allow ||
        !jsc_value_is_string(value)) {
        pending->outcome = core::make_unexpected(std::string("Pedido recusado: origem não permitida."));
        send_reply(*pending);
        return TRUE;
    }
    char* text = jsc_value_to_string(value);
    auto call = parse_bridge_message(text);
    g_free(text);
    if (!call) {
        pending->outcome = core::make_unexpected(std::move(call).error());
        send_reply(*pending);
        return TRUE;
    }
    auto slot = std::make_shared<ReplySlot>();
    slot->pending = std::move(pending);
    call->answer = [slot](CommandOutcome outcome) { slot->settle(std::move(outcome)); };
    bridge->handler(std::move(*call));
    return TRUE;
}

}  // namespace

void install_command_bridge(WebKitUserContentManager* manager, WebKitWebView* view, CommandHandler handler) {
    const std::string source(embedded::bridge_user_script);
    const std::string origin_pattern = std::string(app_origin) + "/*";
    const char* allow_list[] = {origin_pattern.c_str(), nullptr};
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);

    webkit_user_content_manager_register_script_message_handler_with_reply(manager, channel_name, nullptr);
    auto* bridge = new Bridge{view, std::move(handler)};
    g_signal_connect_data(manager, "script-message-with-reply-received::tarvek", G_CALLBACK(on_message), bridge,
                          [](gpointer data, GClosure*) { delete static_cast<Bridge*>(data); },
                          GConnectFlags{});
}

}  // namespace tarvek::app

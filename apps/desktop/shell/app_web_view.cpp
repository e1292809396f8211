#include "apps/desktop/shell/app_web_view.h"

#include <memory>
#include <string>

#include "apps/desktop/shell/app_config.h"
#include "apps/desktop/shell/app_scheme.h"
#include "apps/desktop/shell/command_bridge.h"
#include "apps/desktop/shell/navigation_policy.h"
#include "apps/desktop/shell/script_dialogs.h"
#include "apps/desktop/shell/web_automation.h"

namespace tarvek::app {
namespace {

// Local storage and the rest of the web view's data live in the data directory, so they survive restarts.
WebKitWebContext* create_web_context(const ShellOptions& options) {
    const auto web_data = options.data_directory / "webview";
    WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new(
        "base-data-directory", (web_data / "data").c_str(), "base-cache-directory", (web_data / "cache").c_str(),
        nullptr);
    WebKitWebContext* web_context = webkit_web_context_new_with_website_data_manager(data_manager);
    g_object_unref(data_manager);
    webkit_web_context_set_spell_checking_enabled(web_context, FALSE);
    return web_context;
}

WebKitSettings* create_settings() {
    WebKitSettings* settings = webkit_settings_new();
    // The page clears the clipboard from a timer, without a user gesture.
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    // The page is flat and small: painting it on the CPU in one pass is quicker than compositing its
    // layers, which on a machine without a GPU (software GL) took seconds per frame for a dialog over a
    // 1920×1080 window. The dialogs' blur is drawn as a filter, which this mode paints too.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
#ifdef TARVEK_DEVELOPER_EXTRAS
    webkit_settings_set_enable_developer_extras(settings, TRUE);
#else
    webkit_settings_set_enable_developer_extras(settings, FALSE);
#endif
    return settings;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const bool opens_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
    // A web link for a new window goes on to "create", which hands it to the browser once.
    if (uri != nullptr && judge_navigation(uri, opens_window) != NavigationVerdict::refuse) {
        webkit_policy_decision_use(decision);
    } else {
        webkit_policy_decision_ignore(decision);
    }
    return TRUE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
    const auto& options = *static_cast<const ShellOptions*>(data);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri != nullptr && judge_navigation(uri, true) == NavigationVerdict::open_outside && options.open_outside) {
        options.open_outside(uri);
    }
    return nullptr;  // never a second view
}

}  // namespace

WebKitWebView* create_app_web_view(const AppContext& context, const ShellOptions& options) {
    WebKitWebContext* web_context = create_web_context(options);
    auto bridge = std::make_unique<CommandBridge>(options.commands);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    bridge->install_scripts(content);
    register_app_scheme(web_context, context, std::move(bridge));
    const bool automated = allow_web_automation(web_context, options);

    WebKitSettings* settings = create_settings();
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context,
                                              "user-content-manager", content, "settings", settings,
                                              "is-controlled-by-automation", automated, nullptr));
    if (automated) route_print_under_automation(content, view);
    g_object_unref(settings);
    g_object_unref(content);  // the view keeps both
    if (automated) hand_view_to_automation(web_context, view);
    g_object_unref(web_context);  // the view keeps it

    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(view, "create", G_CALLBACK(on_create), const_cast<ShellOptions*>(&options));
    show_script_dialogs_in_window(view);
    webkit_web_view_load_uri(view, (std::string(app_origin) + "/" + std::string(window_page)).c_str());
    return view;
}

}  // namespace tarvek::app

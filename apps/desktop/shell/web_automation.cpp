#include "apps/desktop/shell/web_automation.h"

#include <string>

#include "apps/desktop/shell/app_config.h"

namespace tarvek::app {

#ifdef TARVEK_WEBDRIVER

namespace {

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer view) {
    return WEBKIT_WEB_VIEW(view);  // the session drives the one window's view
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, std::string(app_identifier).c_str());
    webkit_application_info_set_version(info, static_cast<guint64>(app_version_major),
                                        static_cast<guint64>(app_version_minor),
                                        static_cast<guint64>(app_version_patch));
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), view);
}

}  // namespace

bool allow_web_automation(WebKitWebContext* web_context, const ShellOptions& options) {
    if (!options.automation) return false;
    webkit_web_context_set_automation_allowed(web_context, TRUE);
    return true;
}

void hand_view_to_automation(WebKitWebContext* web_context, WebKitWebView* view) {
    g_signal_connect(web_context, "automation-started", G_CALLBACK(on_automation_started), view);
}

#else

bool allow_web_automation(WebKitWebContext*, const ShellOptions&) { return false; }
void hand_view_to_automation(WebKitWebContext*, WebKitWebView*) {}

#endif

}  // namespace tarvek::app

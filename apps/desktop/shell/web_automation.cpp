/*
 * Connects the window's web view to a WebDriver session and gives the page a working
 * window.print() in builds that define TARVEK_WEBDRIVER. allow_web_automation opens the context to
 * sessions; when one starts, on_automation_started describes the program to it and
 * on_create_web_view answers its request for a view with the existing one. Printing runs apart
 * from that: a script placed in the page posts a message, and on_print_requested turns it into a
 * print operation. Without the macro the same functions are stubs.
 */
#include "apps/desktop/shell/web_automation.h"

#include <cstdlib>
#include <string>

#include "apps/desktop/shell/app_config.h"

namespace tarvek::app {

#ifdef TARVEK_WEBDRIVER

namespace {

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer view) {
    return WEBKIT_WEB_VIEW(view);  // the session drives the one window's view
}

// The injected script, the handler's registration and the signal's detail must agree on this name,
// or the page's message reaches no one.
constexpr const char* print_handler = "tarvekAutomationPrint";

void on_print_requested(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer data) {
    auto* view = WEBKIT_WEB_VIEW(data);
    WebKitPrintOperation* operation = webkit_print_operation_new(view);
    // Printing goes on after this function returns, so the reference from
    // webkit_print_operation_new is kept until "finished" fires and g_object_unref receives the
    // operation as the signal's sender.
    g_signal_connect(operation, "finished", G_CALLBACK(g_object_unref), nullptr);
    const char* file = std::getenv("TARVEK_AUTOMATION_PRINT_FILE");
    if (file == nullptr || *file == '\0') {
        // The toplevel of a view that is in no window is not a GtkWindow, so the dialog then runs
        // without a parent.
        GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
        if (webkit_print_operation_run_dialog(operation, GTK_IS_WINDOW(window) ? GTK_WINDOW(window) : nullptr) ==
            WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL) {
            g_object_unref(operation);  // "finished" comes only after a print
        }
        return;
    }
    // The output setting takes a URI, and g_filename_to_uri converts absolute paths only, so the
    // variable must hold one.
    gchar* uri = g_filename_to_uri(file, nullptr, nullptr);
    GtkPrintSettings* settings = gtk_print_settings_new();
    gtk_print_settings_set_printer(settings, "Print to File");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    webkit_print_operation_set_print_settings(operation, settings);
    g_object_unref(settings);
    g_free(uri);
    webkit_print_operation_print(operation);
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

void route_print_under_automation(WebKitUserContentManager* content, WebKitWebView* view) {
    const std::string source = std::string("window.print = () => window.webkit.messageHandlers.") + print_handler +
                               ".postMessage(null);";
    // Injected at document start, so the page's own scripts already find the replacement; frames
    // inside the page keep their own window.print.
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler(content, print_handler);
    g_signal_connect(content, (std::string("script-message-received::") + print_handler).c_str(),
                     G_CALLBACK(on_print_requested), view);
}

#else

bool allow_web_automation(WebKitWebContext*, const ShellOptions&) { return false; }
void hand_view_to_automation(WebKitWebContext*, WebKitWebView*) {}
void route_print_under_automation(WebKitUserContentManager*, WebKitWebView*) {}

#endif

}  // namespace tarvek::app

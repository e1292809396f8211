#pragma once
// WebDriver automation of the window, for the test build only: in the default build these do nothing.

#include <webkit2/webkit2.h>

#include "apps/desktop/shell/shell_options.h"

namespace tarvek::app {

// Allows a WebDriver session on `web_context` when this build has automation and `options` ask for it;
// returns whether it did.
bool allow_web_automation(WebKitWebContext* web_context, const ShellOptions& options);

// Gives `view` to the automation session when one starts; the view must outlive `web_context`'s sessions.
void hand_view_to_automation(WebKitWebContext* web_context, WebKitWebView* view);

// WebKit ignores window.print() in a page under automation. The test build hands the page's print
// requests to a print operation of its own: GTK's print dialog, or, when TARVEK_AUTOMATION_PRINT_FILE
// names a file, a PDF written there without a dialog.
void route_print_under_automation(WebKitUserContentManager* content, WebKitWebView* view);

}  // namespace tarvek::app

#pragma once
// The page's window.alert and window.confirm as GTK message boxes of the program's window.

#include <webkit2/webkit2.h>

namespace tarvek::app {

// Answers the view's "script-dialog" signal for alerts and confirmations; other kinds keep WebKit's own.
void show_script_dialogs_in_window(WebKitWebView* view);

}  // namespace tarvek::app

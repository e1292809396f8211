#pragma once
// The command bridge between the page and the program's commands.
//
// This is the page's whole reach into the program: the one message channel "tarvek", whose messages
// become requests for the 21 commands of the dispatcher. The shell defines no command of its own (no
// window, event, path, menu or process command), so nothing else is reachable from the page.

#include <webkit2/webkit2.h>

#include "apps/desktop/shell/shell_options.h"

namespace tarvek::app {

// Places the bridge object in the app's pages and hands each message from the app's origin to
// `handler`. Answers are returned to the page on the GTK main thread. `view` must outlive the manager.
void install_command_bridge(WebKitUserContentManager* manager, WebKitWebView* view, CommandHandler handler);

}  // namespace tarvek::app

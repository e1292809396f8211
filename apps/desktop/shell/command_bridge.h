#pragma once
// The command bridge between the page and the program's commands.
//
// The page reaches exactly the program's 21 commands, through the one message channel "tarvek"; the shell
// exposes no command of its own, so nothing else is reachable from the page.

#include <webkit2/webkit2.h>

#include "apps/desktop/shell/command_call.h"

namespace tarvek::app {

// Places the bridge object in the app's pages and hands each message from the app's origin to
// `handler`. Answers are returned to the page on the GTK main thread. `view` must outlive the manager.
void install_command_bridge(WebKitUserContentManager* manager, WebKitWebView* view, CommandHandler handler);

}  // namespace tarvek::app

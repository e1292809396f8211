#pragma once
// The app scheme: the web view fetches the page's files from the program's memory, and the page's
// commands go to the bridge's address in the same origin.

#include <webkit2/webkit2.h>

#include <memory>

#include "apps/desktop/shell/app_context.h"
#include "apps/desktop/shell/command_bridge.h"

namespace tarvek::app {

// Registers the scheme on `web_context`, secure and CORS-enabled so module scripts load from it; the web
// context keeps `bridge` until it is gone. `context` must outlive `web_context`.
void register_app_scheme(WebKitWebContext* web_context, const AppContext& context,
                         std::unique_ptr<CommandBridge> bridge);

}  // namespace tarvek::app

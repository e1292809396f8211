#pragma once
// The one web view: the app scheme, stored website data, the command bridge and the navigation lock.

#include <webkit2/webkit2.h>

#include "apps/desktop/shell/app_context.h"
#include "apps/desktop/shell/shell_options.h"

namespace tarvek::app {

// A new web view showing the app's page. `context` and `options` must outlive it.
WebKitWebView* create_app_web_view(const AppContext& context, const ShellOptions& options);

}  // namespace tarvek::app

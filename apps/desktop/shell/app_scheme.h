#pragma once
// The app scheme: the web view fetches the page's files from the program's memory.

#include <webkit2/webkit2.h>

#include "apps/desktop/shell/app_context.h"

namespace tarvek::app {

// Registers the scheme on `web_context`, secure and CORS-enabled so module scripts load from it.
// `context` must outlive `web_context`.
void register_app_scheme(WebKitWebContext* web_context, const AppContext& context);

}  // namespace tarvek::app

#pragma once
// The application context: everything the window is built from, assembled once at start-up.

#include <string>

#include "apps/desktop/shell/asset_table.h"
#include "apps/desktop/backend/app_result.h"

namespace tarvek::app {

struct AppContext {
    AssetTable assets;
    std::string served_policy;  // sent with index.html
};

// Builds the context from the embedded page. Fails with a text naming the cause when the page's
// document is missing from `assets` (a build without its page).
backend::AppResult<AppContext> build_app_context(AssetTable assets);

}  // namespace tarvek::app

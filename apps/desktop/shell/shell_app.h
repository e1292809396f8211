#pragma once
// The desktop application: one instance per user, one window with the app's page.

#include <string>

#include "apps/desktop/shell/app_context.h"
#include "apps/desktop/shell/shell_options.h"
#include "apps/desktop/backend/app_result.h"

namespace tarvek::app {

// Opens the window and runs the GTK event loop on this thread until the window closes; returns the
// application's exit status. A second start while one runs activates the first window and returns.
// Fails with the cause when the display cannot be opened.
backend::AppResult<int> run_shell(const AppContext& context, const ShellOptions& options);

}  // namespace tarvek::app

#pragma once
// The waiter that starts the new program once this process has ended, so the single-instance rule
// does not hand the new start back to the old window.

#include <filesystem>
#include <string>

#include "apps/desktop/backend/app_result.h"
#include "apps/desktop/backend/updater/owned_fd.h"
#include "core/result.h"

namespace tarvek::backend {

// Starts a detached waiter (its own session, no other descriptor of ours) that waits until the
// returned descriptor is closed, which happens at the latest when this process ends, and then starts
// program from its path, with no arguments, under the limit of open descriptors this program was given.
// The path is passed as an argument, never as command text. The error is the system's text.
AppResult<OwnedFd> start_restart_waiter(const std::filesystem::path& program);

}  // namespace tarvek::backend

#pragma once
// The process's limit of open descriptors. Many desktops start programs with a soft limit of 1024
// under a far higher hard one; the local server's connections, the window's and the updater's sockets
// all draw on it.

#include "apps/desktop/backend/app_result.h"
#include "core/result.h"

namespace tarvek::backend {

// Raises the soft limit of open descriptors to the hard limit. Returns a text naming the failing call
// when the limit cannot be read or set; the program then runs on with the limit it has.
AppResult<void> raise_descriptor_limit();

}  // namespace tarvek::backend

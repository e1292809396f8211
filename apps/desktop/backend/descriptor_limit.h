#pragma once
// The process's limit of open descriptors. Many desktops start programs with a soft limit of 1024
// under a far higher hard one; the local server's connections, the window's and the updater's sockets
// all draw on it. The programs this one starts get back the limit it was given: many programs still
// use select(), which cannot take a descriptor past 1023.

#include <sys/types.h>

#include "apps/desktop/backend/app_result.h"
#include "core/result.h"

namespace tarvek::backend {

// Raises the soft limit of open descriptors to the hard limit, remembering the limit the process was
// given. Returns a text naming the failing call when the limit cannot be read or set; the program then
// runs on with the limit it has. Called once, at start, before any thread.
AppResult<void> raise_descriptor_limit();

// Gives the process `pid` (0: the calling one, as a child between fork and exec does) the limit of open
// descriptors this program was given, when raise_descriptor_limit raised it; otherwise changes nothing.
// Async-signal-safe. Returns 0, or the errno of the failed call.
int restore_given_descriptor_limit(pid_t pid);

}  // namespace tarvek::backend

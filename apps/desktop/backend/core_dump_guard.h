#pragma once
// The first step of both programs' main: the process holds the master password, the key and the vault's
// plaintext, so no core file may ever carry them to disk, and no other process of the same user may
// read its memory through ptrace where the system's ptrace rules allow that.

#include <string>

#include "apps/desktop/backend/app_result.h"
#include "core/result.h"

namespace tarvek::backend {

// Marks the process not dumpable and sets its core-file limit (soft and hard) to 0. Returns the text of
// the fatal start-up error, naming the failing call, when either cannot be set.
AppResult<void> forbid_core_dumps();

}  // namespace tarvek::backend

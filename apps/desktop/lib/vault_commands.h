#pragma once
// The vault session commands: whether a vault file exists, create, unlock, save and lock.
// Errors are the user-facing texts; a vault library error is passed on as its display text.

#include <string>

#include "apps/desktop/lib/app_state.h"
#include "core/models/vault.h"
#include "core/result.h"

namespace tarvek::app {

template <class T>
using CommandOutcome = core::Result<T, std::string>;

// True when the vault path's metadata can be read (a folder of that name counts); never fails.
bool vault_exists(const AppState& state);

// Forgets the open vault: the key is wiped, then the salt and the vault dropped, one lock at a time.
// The file and the pending phone session are left alone.
void lock_vault(AppState& state);

}  // namespace tarvek::app

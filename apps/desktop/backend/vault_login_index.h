#pragma once
// The login index of the open vault, shared by the extension's lookups and rebuilt only after a writer
// has taken the vault.

#include <memory>

#include "apps/desktop/backend/app_state.h"
#include "core/models/login_index.h"

namespace tarvek::backend {

// The index of the vault `reader` holds open (it must hold one): the kept one while no writer has taken
// the vault since it was built, else a new one, which is kept. Nothing when the index's lock is poisoned.
std::shared_ptr<const core::LoginIndex> vault_login_index(AppState& state, const VaultReader& reader);

}  // namespace tarvek::backend

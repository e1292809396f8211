#pragma once
// The one step that makes a vault just opened the open vault: key, salt, vault and the identity of the
// file it was read from (or written to) into the app state, one lock at a time in the lock order (see
// app_state.h).

#include <cstdint>
#include <optional>
#include <vector>

#include "apps/desktop/backend/app_state.h"
#include "core/crypto/key.h"
#include "core/file_identity.h"
#include "core/models/vault.h"

namespace tarvek::backend {

// What the store does with a lock an earlier failure poisoned: a command ends the program (as
// Guarded::lock does), a server connection gives up and leaves the request unanswered.
enum class PoisonedLock { end_program, give_up };

// Returns false only with give_up, at the first poisoned lock; what was stored before it stays.
bool store_open_vault(AppState& state, core::Key key, std::optional<std::vector<std::uint8_t>> salt, core::Vault vault,
                      core::FileIdentity file, PoisonedLock on_poisoned = PoisonedLock::end_program);

}  // namespace tarvek::backend

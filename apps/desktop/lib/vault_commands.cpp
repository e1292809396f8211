/*
 * Tells whether anything exists at the vault path, and empties the three separately locked fields
 * that hold an open vault's data.
 */
#include "apps/desktop/lib/vault_commands.h"

#include <system_error>

namespace tarvek::app {

bool vault_exists(const AppState& state) {
    std::error_code error;
    const auto status = std::filesystem::status(state.vault_path, error);
    return !error && std::filesystem::exists(status);
}

void lock_vault(AppState& state) {
    state.vault_key.lock()->reset();
    state.vault_salt.lock()->reset();
    state.unlocked_vault.lock()->reset();
}

}  // namespace tarvek::app

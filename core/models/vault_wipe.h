#pragma once
// A vault's texts are its secrets (passwords, card numbers, notes), and freeing a Vault frees them
// unwiped: whoever drops a vault that was open wipes it first.

#include "core/models/vault.h"

namespace tarvek::core {

// Zeros every text in the vault, its items' payloads included; lengths and the rest stay.
void wipe_vault(Vault& vault) noexcept;
// The same for one item.
void wipe_item(VaultItem& item) noexcept;

// Wipes a vault when it goes out of scope, whichever way the scope is left.
class WipeVaultOnExit {
public:
    explicit WipeVaultOnExit(Vault& vault) : vault_(vault) {}
    WipeVaultOnExit(const WipeVaultOnExit&) = delete;
    WipeVaultOnExit& operator=(const WipeVaultOnExit&) = delete;
    ~WipeVaultOnExit() { wipe_vault(vault_); }

private:
    Vault& vault_;
};

}  // namespace tarvek::core

#pragma once
// An entry of an export ready to become a vault item, and the one way the importer adds items.

#include <optional>
#include <string>

#include "core/date_time.h"
#include "core/models/vault.h"
#include "core/random.h"

namespace tarvek::core {

struct ImportedItem {
    std::string title;
    ItemCategory category = ItemCategory::login;
    ItemData data;
    std::optional<std::string> notes;
};

// Appends the item, built by new_vault_item in a copy of the folder and tagged "Kaspersky", and moves
// the vault's updated_at to now. Imports only append: nothing is compared with existing items.
void append_imported_item(Vault& vault, ImportedItem item, const VaultFolder& folder, const DateTime& now,
                          RandomSource& random);

// The same in place, for many items: an empty title and an empty login as payload, which the caller
// fills; notes absent.
VaultItem& append_imported_item(Vault& vault, ItemCategory category, const VaultFolder& folder, const DateTime& now,
                                RandomSource& random);

}  // namespace tarvek::core

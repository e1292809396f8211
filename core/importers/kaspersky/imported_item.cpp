/*
 * Adds imported items to a vault. The overload taking an ImportedItem has the other one create and
 * stamp the item, then moves the title, data and notes into it.
 */
#include "core/importers/kaspersky/imported_item.h"

#include <utility>

#include "core/models/new_vault_item.h"

namespace tarvek::core {

namespace {

// Marks where an item came from, so the user can find everything one import added.
constexpr std::string_view import_tag = "Kaspersky";

}  // namespace

// The caller fills in the rest through the returned reference.
VaultItem& append_imported_item(Vault& vault, ItemCategory category, const VaultFolder& folder, const DateTime& now,
                                RandomSource& random) {
    VaultItem& added = emplace_new_vault_item(vault.items, category, folder, now, random);
    added.tags.emplace_back(import_tag);
    vault.updated_at = now;
    return added;
}

void append_imported_item(Vault& vault, ImportedItem item, const VaultFolder& folder, const DateTime& now,
                          RandomSource& random) {
    // Category and data are set separately, so the caller must pass a matching pair.
    VaultItem& added = append_imported_item(vault, item.category, folder, now, random);
    added.title = std::move(item.title);
    added.data = std::move(item.data);
    added.notes = std::move(item.notes);
}

}  // namespace tarvek::core

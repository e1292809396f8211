#include "core/importers/kaspersky/imported_item.h"

#include <utility>

#include "core/models/new_vault_item.h"

namespace tarvek::core {

namespace {

// Marks where an item came from, so the user can find everything one import added.
constexpr std::string_view import_tag = "Kaspersky";

}  // namespace

void append_imported_item(Vault& vault, ImportedItem item, const VaultFolder& folder, const DateTime& now,
                          RandomSource& random) {
    VaultItem added = new_vault_item(std::move(item.title), item.category, folder, std::move(item.data), now, random);
    added.notes = std::move(item.notes);
    added.tags = {std::string(import_tag)};
    vault.items.push_back(std::move(added));
    vault.updated_at = now;
}

}  // namespace tarvek::core

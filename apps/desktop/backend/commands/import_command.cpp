/*
 * Adds the entries of an export to the open vault in memory, then writes the vault to its file.
 * The item count and change time noted before the import are what a failed write is undone with.
 * The locks stay held from the first look at the vault to the copy returned, so no other holder of
 * them sees a half-done import.
 */
#include "apps/desktop/backend/commands/import_command.h"

#include "apps/desktop/backend/commands/vault_commands.h"
#include "core/importers/kaspersky/kaspersky_import.h"
#include "core/models/vault_wipe.h"

namespace tarvek::backend {

core::VaultFolder import_folder(const std::string& target_folder) {
    using core::FolderKind;
    using core::VaultFolder;
    if (target_folder == "Personal") return VaultFolder::builtin(FolderKind::personal);
    if (target_folder == "Family") return VaultFolder::builtin(FolderKind::family);
    if (target_folder == "Finance") return VaultFolder::builtin(FolderKind::finance);
    if (target_folder == "Work") return VaultFolder::builtin(FolderKind::work);
    return VaultFolder::custom(target_folder);
}

// Declaring a destructor also removes the implicit move, so an outcome that is moved is in fact
// copied, and every copy wipes its own vault.
ImportOutcome::~ImportOutcome() { core::wipe_vault(vault); }

namespace {

// Takes the items an import appended back out, and its change time: the open vault is as before it.
void take_back(core::Vault& vault, std::size_t items_before, const core::DateTime& updated_before) {
    // Wiped before the resize, after which the items can no longer be reached. With 3 items before
    // and 2 added, indexes 3 and 4 are wiped.
    for (std::size_t i = items_before; i < vault.items.size(); ++i) core::wipe_item(vault.items[i]);
    vault.items.resize(items_before);
    vault.updated_at = updated_before;
}

}  // namespace

AppResult<ImportOutcome> import_kaspersky_file(AppState& state, std::string_view content, std::string_view target_folder,
                                               std::chrono::system_clock::time_point now) {
    const core::VaultFolder folder = import_folder(std::string(target_folder));
    auto writing = state.save_lock.lock();
    auto key = state.vault_key.lock();
    auto salt = state.vault_salt.lock();
    auto vault = state.unlocked_vault.lock();
    if (!vault->has_value()) return core::make_unexpected(std::string(import_locked_text));

    const std::size_t items_before = (**vault).items.size();
    const core::DateTime updated_before = (**vault).updated_at;
    const std::size_t added =
        core::import_kaspersky(content, **vault, folder, core::from_time_point(now), core::system_random());
    // Comes before the key and salt checks, so an export with nothing recognised is answered even
    // without them.
    if (added == 0) return ImportOutcome{.added = 0, .vault = **vault};
    if (!key->has_value()) return core::make_unexpected(std::string(import_no_key_text));
    if (!salt->has_value()) return core::make_unexpected(std::string(no_salt_text));
    // A write that failed (a conflict included) leaves the items out, so a retry adds them once.
    if (auto written = write_vault_file(state, **vault, **key, **salt, now); !written) {
        take_back(**vault, items_before, updated_before);
        return core::make_unexpected(std::move(written).error());
    }
    return ImportOutcome{.added = added, .vault = **vault};
}

}  // namespace tarvek::backend

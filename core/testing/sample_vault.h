/*
 * Builds a Vault in memory from fixed times and from texts, folders and notes that follow from
 * each item's index, so two calls with the same arguments differ only in their ids.
 */
#pragma once
// Vaults with a given number of login items, for the vault file's tests and benchmarks.

#include <cstddef>
#include <string>

#include "core/models/vault.h"

namespace tarvek::core::testing {

// Holds exactly item_count items, which vault_with_login relies on when it indexes them; 0 gives
// none.
inline Vault sample_vault(std::string name, std::size_t item_count = 2) {
    Vault vault;
    vault.id = new_uuid_v4();
    vault.name = std::move(name);
    vault.created_at = DateTime{.seconds = 1'781'000'000, .nanoseconds = 0};
    vault.updated_at = DateTime{.seconds = 1'781'000'500, .nanoseconds = 250'000'000};
    vault.items.reserve(item_count);
    for (std::size_t i = 0; i < item_count; ++i) {
        VaultItem item;
        item.id = new_uuid_v4();
        item.title = "Conta " + std::to_string(i);
        item.category = ItemCategory::login;
        item.folder = i % 2 == 0 ? VaultFolder::builtin(FolderKind::work) : VaultFolder::custom("Família");
        // Items 0, 3, 6 carry quotes and a line break, which JSON must escape; the default two
        // items cover a note and no note, and both folder forms.
        item.notes = i % 3 == 0 ? std::optional<std::string>("nota com \"aspas\" e\nlinha") : std::nullopt;
        item.tags = {"tag", std::to_string(i)};
        // Each index gives its own username, password and url: item 2 has the password
        // s3nh@-15838.
        item.data = LoginPayload{.username = "user" + std::to_string(i) + "@example.com",
                                 .password = "s3nh@-" + std::to_string(i * 7919),
                                 .url = "https://site" + std::to_string(i) + ".example.com/login",
                                 .totp_secret = std::nullopt};
        item.created_at = vault.created_at;
        item.updated_at = vault.updated_at;
        vault.items.push_back(std::move(item));
    }
    return vault;
}

}  // namespace tarvek::core::testing

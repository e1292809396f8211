#pragma once
// Test support: a state with an open vault and its file, made without a key derivation (a random
// key and salt stand in for a derived pair), so suites run few of the slow derivations.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "apps/desktop/backend/app_result.h"
#include "apps/desktop/backend/app_state.h"
#include "apps/desktop/backend/commands/vault_commands.h"
#include "apps/desktop/backend/vault_text_reading.h"
#include "core/file_identity.h"
#include "core/random.h"
#include "core/testing/scratch_folder.h"
#include "core/uuid.h"

namespace tarvek::backend {

inline std::chrono::system_clock::time_point test_instant(std::int64_t unix_seconds = 1'781'000'000) {
    return std::chrono::system_clock::time_point(std::chrono::seconds(unix_seconds));
}

inline core::Vault named_vault(std::string name, std::size_t logins = 1) {
    core::Vault vault;
    vault.id = core::new_uuid_v4();
    vault.name = std::move(name);
    vault.created_at = core::DateTime{.seconds = 1'781'000'000, .nanoseconds = 0};
    vault.updated_at = vault.created_at;
    for (std::size_t i = 0; i < logins; ++i) {
        core::VaultItem item;
        item.id = core::new_uuid_v4();
        item.title = "Conta " + std::to_string(i);
        item.data = core::LoginPayload{.username = "ana" + std::to_string(i), .password = "s3nha-" + std::to_string(i),
                                       .url = "https://site" + std::to_string(i) + ".example", .totp_secret = std::nullopt};
        item.created_at = vault.created_at;
        item.updated_at = vault.created_at;
        vault.items.push_back(std::move(item));
    }
    return vault;
}

// Saves the vault as a save from the page does, with its JSON written from it.
inline AppResult<void> save_vault(AppState& state, core::Vault vault, std::chrono::system_clock::time_point now) {
    return save_vault_and_json(state, with_its_json(std::move(vault)), now);
}

// Stores a random key and salt and saves the vault with them, as after an unlock (which knows the file
// it read).
inline void open_without_derivation(AppState& state, const core::Vault& vault) {
    std::array<std::uint8_t, core::key_size> key{};
    core::random_bytes(key);
    std::vector<std::uint8_t> salt(16);
    core::random_bytes(salt);
    *state.vault_key.lock() = core::Key::from_bytes(key);
    core::wipe_key(key);
    *state.vault_salt.lock() = salt;
    state.session_files.lock()->vault = core::identity_at(state.vault_path).value();
    if (!save_vault(state, vault, test_instant()).has_value()) std::abort();
}

struct OpenVaultFixture {
    explicit OpenVaultFixture(core::Vault opened = named_vault("Casa")) : vault(std::move(opened)) {
        open_without_derivation(*state, vault);
    }

    core::testing::ScratchFolder dir;
    std::shared_ptr<AppState> state = make_app_state(dir.path());
    core::Vault vault;
};

}  // namespace tarvek::backend

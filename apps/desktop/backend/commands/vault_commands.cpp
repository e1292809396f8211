#include "apps/desktop/backend/commands/vault_commands.h"

#include <system_error>

#include "apps/desktop/backend/file_read.h"
#include "core/atomic_file.h"
#include "core/base64.h"
#include "core/core_error.h"
#include "core/crypto/aead.h"
#include "core/crypto/key_derivation.h"
#include "core/models/vault_envelope.h"
#include "core/models/vault_json.h"
#include "core/uuid.h"
#include "core/vault_file.h"

namespace tarvek::backend {

namespace {

core::Unexpected<std::string> failure(const core::CoreError& error) {
    return core::make_unexpected(core::core_error_text(error));
}

// Stores key, salt and vault one lock at a time, in the lock order.
void store_open_vault(AppState& state, core::Key key, std::vector<std::uint8_t> salt, core::Vault vault) {
    *state.vault_key.lock() = std::move(key);
    *state.vault_salt.lock() = std::move(salt);
    *state.unlocked_vault.lock() = std::move(vault);
}

// Copies an existing vault file to the backup that save_vault_file will name for the same instant.
// A vault must never be replaced without its backup.
CommandOutcome<void> back_up_before_replacing(const AppState& state, const core::DateTime& now) {
    std::error_code error;
    if (std::filesystem::status(state.vault_path, error).type() == std::filesystem::file_type::not_found) return {};
    const auto previous = read_whole_file(state.vault_path);
    core::CoreResult<void> copied = core::make_unexpected(core::io_error("o cofre existente não pôde ser lido"));
    if (previous) copied = core::write_private_file(core::backup_path_for(state.vault_path, now), *previous);
    if (!copied)
        return core::make_unexpected("Não foi possível criar a cópia de segurança do cofre existente; ele não foi "
                                     "substituído. " + core::core_error_text(copied.error()));
    return {};
}

}  // namespace

bool vault_exists(const AppState& state) {
    std::error_code error;
    const auto status = std::filesystem::status(state.vault_path, error);
    return !error && std::filesystem::exists(status);
}

CommandOutcome<core::Vault> unlock_vault(AppState& state, const std::string& master_password) {
    if (!vault_exists(state)) return core::make_unexpected(std::string(no_vault_text));
    auto envelope = core::load_vault_file(state.vault_path);
    if (!envelope) return failure(envelope.error());

    // The same checks, in the same order, as opening with the password, before the one derivation.
    auto salt = core::base64_decode(envelope->salt);
    if (!salt || !core::base64_decode(envelope->nonce) || !core::base64_decode(envelope->ciphertext))
        return failure(core::decryption_failed());
    auto key = core::derive_key(master_password, *salt);
    if (!key) return failure(key.error());
    auto vault = core::open_vault_with_key(*envelope, *key);
    if (!vault) return failure(vault.error());

    core::Vault answer = *vault;
    store_open_vault(state, std::move(key).value(), std::move(*salt), std::move(vault).value());
    return answer;
}

void lock_vault(AppState& state) {
    state.vault_key.lock()->reset();
    state.vault_salt.lock()->reset();
    state.unlocked_vault.lock()->reset();
}

CommandOutcome<void> write_vault_file(const AppState& state, const core::Vault& vault, const core::Key& key,
                                      const std::vector<std::uint8_t>& salt, std::chrono::system_clock::time_point now) {
    const std::string plaintext = core::vault_to_json(vault);
    auto sealed = core::encrypt_data(
        key, std::span(reinterpret_cast<const std::uint8_t*>(plaintext.data()), plaintext.size()));
    if (!sealed) return failure(sealed.error());
    const core::EncryptedVaultEnvelope envelope{
        .version = core::envelope_format_version,
        .salt = core::base64_encode(salt),
        .nonce = core::base64_encode(sealed->nonce),
        .ciphertext = core::base64_encode(sealed->ciphertext),
    };
    auto saved = core::save_vault_file(state.vault_path, envelope, core::from_time_point(now));
    if (!saved) return failure(saved.error());
    return {};
}

CommandOutcome<void> save_vault(AppState& state, const core::Vault& vault, std::chrono::system_clock::time_point now) {
    auto writing = state.save_lock.lock();
    auto key = state.vault_key.lock();
    if (!key->has_value()) return core::make_unexpected(std::string(locked_text));
    auto salt = state.vault_salt.lock();
    if (!salt->has_value()) return core::make_unexpected(std::string(no_salt_text));
    if (auto written = write_vault_file(state, vault, **key, **salt, now); !written) return written;
    *state.unlocked_vault.lock() = vault;
    return {};
}

CommandOutcome<core::Vault> create_vault(AppState& state, const std::string& name, const std::string& master_password,
                                         std::chrono::system_clock::time_point now) {
    const core::DateTime created = core::from_time_point(now);
    core::Vault vault;
    vault.id = core::new_uuid_v4();
    vault.name = name;
    vault.version = 1;
    vault.created_at = created;
    vault.updated_at = created;

    auto envelope = core::seal_vault(vault, master_password);
    if (!envelope) return failure(envelope.error());
    auto salt = core::base64_decode(envelope->salt);
    if (!salt) return failure(core::decryption_failed());
    // Derived before the file is touched, so the slow step holds no lock.
    auto key = core::derive_key(master_password, *salt);
    if (!key) return failure(key.error());

    auto writing = state.save_lock.lock();
    if (auto backed_up = back_up_before_replacing(state, created); !backed_up)
        return core::make_unexpected(std::move(backed_up).error());
    auto saved = core::save_vault_file(state.vault_path, *envelope, created);
    if (!saved) return failure(saved.error());
    store_open_vault(state, std::move(key).value(), std::move(*salt), vault);
    return vault;
}

}  // namespace tarvek::backend

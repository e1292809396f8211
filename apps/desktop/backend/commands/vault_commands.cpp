#include "apps/desktop/backend/commands/vault_commands.h"

#include <algorithm>
#include <system_error>

#include "apps/desktop/backend/store_open_vault.h"
#include "core/base64.h"
#include "core/core_error.h"
#include "core/crypto/aead.h"
#include "core/crypto/key_derivation.h"
#include "core/models/vault_envelope.h"
#include "core/models/vault_json.h"
#include "core/models/vault_wipe.h"
#include "core/uuid.h"
#include "core/vault_file.h"

namespace tarvek::backend {

namespace {

core::Unexpected<std::string> failure(const core::CoreError& error) {
    return core::make_unexpected(core::core_error_text(error));
}

}  // namespace

bool vault_exists(const AppState& state) {
    std::error_code error;
    const auto status = std::filesystem::status(state.vault_path, error);
    return !error && std::filesystem::exists(status);
}

namespace {

// A vault file opened with its password, not yet the open vault.
struct OpenedFile {
    core::Key key;
    std::vector<std::uint8_t> salt;
    core::Vault vault;
    std::size_t text_size = 0;  // the length of the vault's JSON text in the file
};

// The file's envelope with its fields decoded (the same checks, in the same order, as opening with
// the password); the Base64 texts are released before the derivation.
core::CoreResult<core::DecodedEnvelope> read_decoded_envelope(const std::filesystem::path& path) {
    auto envelope = core::load_vault_file(path);
    if (!envelope) return core::make_unexpected(std::move(envelope).error());
    return core::decode_envelope(std::move(*envelope));
}

AppResult<OpenedFile> open_vault_file(const AppState& state, std::string_view master_password) {
    if (!vault_exists(state)) return core::make_unexpected(std::string(no_vault_text));
    auto decoded = read_decoded_envelope(state.vault_path);
    if (!decoded) return failure(decoded.error());
    auto key = core::derive_key(master_password, decoded->salt);
    if (!key) return failure(key.error());
    const std::size_t text_size = decoded->ciphertext.size() - std::min(decoded->ciphertext.size(), core::tag_size);
    auto vault = core::open_decoded_vault(decoded->nonce, std::move(decoded->ciphertext), *key);
    if (!vault) return failure(vault.error());
    return OpenedFile{.key = std::move(key).value(), .salt = std::move(decoded->salt), .vault = std::move(vault).value(),
                      .text_size = text_size};
}

}  // namespace

AppResult<std::string> unlock_vault(AppState& state, std::string_view master_password) {
    auto opened = open_vault_file(state, master_password);
    if (!opened) return core::make_unexpected(std::move(opened).error());
    std::string answer = core::vault_to_json(opened->vault, opened->text_size);
    store_open_vault(state, std::move(opened->key), std::move(opened->salt), std::move(opened->vault));
    return answer;
}

void lock_vault(AppState& state) {
    state.vault_key.lock()->reset();
    state.vault_salt.lock()->reset();
    auto vault = state.unlocked_vault.lock();
    if (*vault) core::wipe_vault(**vault);
    vault->reset();
    // The hosts of the closed vault go with it.
    *state.login_index.lock() = LoginIndexSlot{};
}

AppResult<void> write_vault_file(const AppState& state, const core::Vault& vault, const core::Key& key,
                                 const std::vector<std::uint8_t>& salt, std::chrono::system_clock::time_point now) {
    auto envelope = core::seal_vault_with_key(vault, key, salt);
    if (!envelope) return failure(envelope.error());
    auto saved = core::save_vault_file(state.vault_path, *envelope, core::from_time_point(now));
    if (!saved) return failure(saved.error());
    return {};
}

AppResult<void> save_vault(AppState& state, core::Vault vault, std::chrono::system_clock::time_point now) {
    const core::WipeVaultOnExit wipe_unsaved(vault);
    auto writing = state.save_lock.lock();
    auto key = state.vault_key.lock();
    if (!key->has_value()) return core::make_unexpected(std::string(locked_text));
    auto salt = state.vault_salt.lock();
    if (!salt->has_value()) return core::make_unexpected(std::string(no_salt_text));
    if (auto written = write_vault_file(state, vault, **key, **salt, now); !written) return written;
    auto open = state.unlocked_vault.lock();
    if (*open) core::wipe_vault(**open);
    *open = std::move(vault);
    return {};
}

AppResult<core::Vault> create_vault(AppState& state, std::string_view name, std::string_view master_password,
                                    std::chrono::system_clock::time_point now) {
    const core::DateTime created = core::from_time_point(now);
    core::Vault vault;
    vault.id = core::new_uuid_v4();
    vault.name = name;
    vault.version = 1;
    vault.created_at = created;
    vault.updated_at = created;

    // The one derivation: the key that seals the file is the key kept open, derived before the file
    // is touched, so the slow step holds no lock.
    std::vector<std::uint8_t> salt(core::vault_salt_size);
    core::random_bytes(salt);
    auto key = core::derive_key(master_password, salt);
    if (!key) return failure(key.error());
    auto envelope = core::seal_vault_with_key(vault, *key, salt);
    if (!envelope) return failure(envelope.error());

    auto writing = state.save_lock.lock();
    // A vault is never replaced without its backup.
    auto saved = core::save_vault_file(state.vault_path, *envelope, created, core::BackupRule::required);
    if (!saved) return failure(saved.error());
    store_open_vault(state, std::move(key).value(), std::move(salt), vault);
    return vault;
}

}  // namespace tarvek::backend

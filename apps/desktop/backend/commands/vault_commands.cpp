/*
 * Moves the vault between its encrypted file and the shared state, where key, salt and decrypted
 * vault each have their own lock. Saving and creating write the file first and change the open
 * vault only once that succeeded, holding the save lock across both steps. Locking clears the same
 * fields and the session data tied to them.
 */
#include "apps/desktop/backend/commands/vault_commands.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "apps/desktop/backend/open_vault_file.h"
#include "apps/desktop/backend/store_open_vault.h"
#include "apps/desktop/backend/vault_text_reading.h"
#include "core/core_error.h"
#include "core/crypto/key_derivation.h"
#include "core/link_target.h"
#include "core/models/vault_envelope.h"
#include "core/models/vault_json.h"
#include "core/models/vault_wipe.h"
#include "core/uuid.h"
#include "core/text/utf8.h"
#include "core/vault_file.h"

namespace tarvek::backend {

namespace {

// Returns the bare unexpected value, so the same helper serves commands with different result
// types.
core::Unexpected<std::string> failure(const core::CoreError& error) {
    return core::make_unexpected(core::core_error_text(error));
}

}  // namespace

namespace {

// Why a vault path that is a symbolic link leads to no file, or nothing when it is no link.
std::optional<std::string> broken_link_text(const std::filesystem::path& path) {
    struct stat info {};
    // The order matters: lstat looks at the link itself, while the last stat follows it and
    // overwrites info, so the link test must come before it. A missing path, a plain file and a
    // link that resolves all give nothing.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode) || ::stat(path.c_str(), &info) == 0)
        return std::nullopt;
    // File names are raw bytes on this platform, so they are sanitized before going into a
    // message.
    const std::string shown = core::sanitize_utf8(path.string());
    const auto target = core::final_link_target(path);
    if (!target) return "O cofre é um link simbólico que não leva a nenhum arquivo, porque os links formam um ciclo: " + shown;
    return "O cofre é um link simbólico para um arquivo que não existe: " + shown + " leva a " +
           core::sanitize_utf8(target->string());
}

}  // namespace

bool vault_exists(const AppState& state) {
    std::error_code error;
    const auto status = std::filesystem::status(state.vault_path, error);
    // A link that leads nowhere counts too: the unlock then says what is wrong with it, where the page
    // would otherwise offer to create a new vault over it.
    return (!error && std::filesystem::exists(status)) || broken_link_text(state.vault_path).has_value();
}

AppResult<core::SecretBuffer> unlock_vault(AppState& state, std::string_view master_password) {
    // Must come before the existence test, which also answers true for a broken link and would let
    // it through to the file reading.
    if (auto broken = broken_link_text(state.vault_path)) return core::make_unexpected(std::move(*broken));
    if (!vault_exists(state)) return core::make_unexpected(std::string(no_vault_text));
    auto opened = open_vault_file(state.vault_path, MasterPassword{master_password});
    if (!opened) return failure(opened.error().error);
    store_open_vault(state, std::move(opened->key), std::move(opened->salt), std::move(opened->vault), opened->file);
    return std::move(opened->json);
}

void lock_vault(AppState& state) {
    // The key and salt locks are temporaries, released at the end of their statements. The vault's
    // lock below is held until the function returns.
    state.vault_key.lock()->reset();
    state.vault_salt.lock()->reset();
    auto vault = state.unlocked_vault.lock();
    // Resetting the optional only destroys the vault, so its contents are wiped first.
    if (*vault) core::wipe_vault(**vault);
    vault->reset();
    // The hosts of the closed vault go with it.
    *state.login_index.lock() = LoginIndexSlot{};
    *state.session_files.lock() = core::SessionFiles{};
}

AppResult<void> write_vault_file(AppState& state, const core::Vault& vault, const core::Key& key,
                                 const std::vector<std::uint8_t>& salt, std::chrono::system_clock::time_point now) {
    return write_vault_json(state, core::vault_to_secret_json(vault), key, salt, now);
}

AppResult<void> write_vault_json(AppState& state, core::SecretBuffer json, const core::Key& key,
                                 const std::vector<std::uint8_t>& salt, std::chrono::system_clock::time_point now) {
    // Sealing comes before the session_files lock is taken, so that lock covers only the file
    // write.
    auto envelope = core::seal_vault_json(std::move(json), key, salt);
    if (!envelope) return failure(envelope.error());
    auto files = state.session_files.lock();
    if (auto saved = core::save_vault_file_over(state.vault_path, *envelope, core::from_time_point(now), *files); !saved)
        return failure(saved.error());
    return {};
}

AppResult<void> save_vault_and_json(AppState& state, ReadVaultText read, std::chrono::system_clock::time_point now) {
    // Covers the early returns: a vault that was not saved is wiped on the way out. After a
    // successful save its contents have already been moved into the state.
    const core::WipeVaultOnExit wipe_unsaved(read.vault);
    std::optional<core::Vault> replaced;
    {
        auto writing = state.save_lock.lock();
        // The key stays locked until the block ends. lock_vault takes this lock first, so it waits
        // for the write and the swap; otherwise a vault locked midway could be put back as open.
        auto key = state.vault_key.lock();
        if (!key->has_value()) return core::make_unexpected(std::string(locked_text));
        auto salt = state.vault_salt.lock();
        if (!salt->has_value()) return core::make_unexpected(std::string(no_salt_text));
        // Returning here leaves the previously open vault in place, in step with the state before
        // the save.
        if (auto written = write_vault_json(state, std::move(read.json), **key, **salt, now); !written) return written;
        replaced = std::exchange(*state.unlocked_vault.lock(), std::move(read.vault));
    }
    // Wiped outside the locks.
    if (replaced) core::wipe_vault(*replaced);
    return {};
}

AppResult<core::Vault> create_vault(AppState& state, std::string_view name, std::string_view master_password,
                                    std::chrono::system_clock::time_point now) {
    // One instant serves as creation time, update time and the time passed to the file save.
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

    // Held until return, so no other save can come between writing the new file and making its
    // vault the open one.
    auto writing = state.save_lock.lock();
    // A vault is never replaced without its backup.
    auto saved = core::save_vault_file(state.vault_path, *envelope, created, core::BackupRule::required);
    if (!saved) return failure(saved.error());
    // Key and salt are given away, but the vault is passed without a move because it is also the
    // return value.
    store_open_vault(state, std::move(key).value(), std::move(salt), vault, *saved);
    return vault;
}

}  // namespace tarvek::backend

#include "apps/desktop/backend/commands/vault_commands.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "apps/desktop/backend/commands/vault_text_reading.h"
#include "apps/desktop/backend/store_open_vault.h"
#include "core/base64.h"
#include "core/core_error.h"
#include "core/crypto/aead.h"
#include "core/crypto/key_derivation.h"
#include "core/file_read.h"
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
    core::SecretBuffer json;  // the vault's JSON: the unlock's answer
    core::FileIdentity file;  // the file it was read from
};

// What an unlock works with besides what it opens, wiped and freed before it answers.
struct UnlockWork {
    std::optional<TaskCrew> crew;  // outlives the reader that uses it
    std::optional<VaultTextReader> reader;
    std::optional<core::DecodedEnvelope> envelope;  // its ciphertext decrypted in place: the vault's text
    core::FileIdentity file;                        // the file the envelope was read from
};

// Enough of the file for the salt as this program writes it (the version, then the salt).
constexpr std::size_t salt_room = 4096;

// The file read, its envelope decoded (into work) and the key derived, side by side: the derivation needs
// only the salt, which stands at the file's start, while reading a large vault's file and envelope,
// decoding its Base64 and starting the threads that will read its text take a while. The errors are the
// file's and the envelope's first (the same checks, in the same order, as opening with the password),
// then the derivation's.
core::CoreResult<core::Key> derive_key_and_decode(const std::filesystem::path& path, std::string_view master_password,
                                                  UnlockWork& work) {
    std::optional<core::CoreResult<core::DecodedEnvelope>> decoded;
    std::exception_ptr decoding_failed;
    const auto decode = [&] {
        try {
            const auto file_text = core::read_vault_file_text(path);
            if (!file_text) {
                decoded = core::make_unexpected(file_text.error());
                return;
            }
            work.file = file_text->identity;
            // The ciphertext's Base64 is decoded where it stands in the file's text.
            auto envelope = core::parse_vault_file_in_text({file_text->text.data(), file_text->text.size()});
            if (!envelope) {
                decoded = core::make_unexpected(std::move(envelope).error());
                return;
            }
            const std::size_t text_size = envelope->ciphertext.text().size() / 4 * 3;
            auto& crew = work.crew.emplace(vault_text_threads(text_size));
            work.reader.emplace(crew, text_size);
            decoded = core::decode_envelope(*envelope);
        } catch (...) {
            decoding_failed = std::current_exception();
        }
    };
    // The salt as the file's start plainly holds it, so the derivation need not wait for the rest.
    std::optional<std::vector<std::uint8_t>> early_salt;
    if (const auto start = core::read_file_start(path, salt_room)) {
        if (const auto salt_text = core::peek_envelope_salt(*start)) {
            if (auto salt = core::base64_decode(*salt_text)) early_salt = std::move(*salt);
        }
    }
    std::optional<core::CoreResult<core::Key>> key;
    try {
        const std::jthread decoding(decode);
        if (early_salt) key = core::derive_key(master_password, *early_salt);
    } catch (const std::system_error&) {
        // No thread to spare: one after the other.
        if (!decoded && !decoding_failed) decode();
    }
    if (decoding_failed) std::rethrow_exception(decoding_failed);
    if (!*decoded) return core::make_unexpected(std::move(*decoded).error());
    // The envelope's own salt is the one that counts.
    const auto& salt = (*decoded)->salt;
    if (!key || *early_salt != salt) key = core::derive_key(master_password, salt);
    if (!*key) return core::make_unexpected(std::move(*key).error());
    work.envelope.emplace(std::move(**decoded));
    return std::move(*key);
}

AppResult<OpenedFile> open_vault_file(const AppState& state, std::string_view master_password, UnlockWork& work) {
    if (!vault_exists(state)) return core::make_unexpected(std::string(no_vault_text));
    auto key = derive_key_and_decode(state.vault_path, master_password, work);
    if (!key) return failure(key.error());
    auto& decoded = *work.envelope;
    const auto text = core::decrypt_vault_text(decoded.nonce, decoded.ciphertext, *key);
    if (!text) return failure(text.error());
    auto read = work.reader->read(decoded.ciphertext, text->size());
    if (!read) return failure(core::serialization_error(std::move(read).error()));
    return OpenedFile{.key = std::move(key).value(), .salt = std::move(decoded.salt), .vault = std::move(read->vault),
                      .json = std::move(read->json), .file = work.file};
}

}  // namespace

AppResult<core::SecretBuffer> unlock_vault(AppState& state, std::string_view master_password) {
    UnlockWork work;
    auto opened = open_vault_file(state, master_password, work);
    if (!opened) return core::make_unexpected(std::move(opened).error());
    store_open_vault(state, std::move(opened->key), std::move(opened->salt), std::move(opened->vault), opened->file);
    return std::move(opened->json);
}

void lock_vault(AppState& state) {
    state.vault_key.lock()->reset();
    state.vault_salt.lock()->reset();
    auto vault = state.unlocked_vault.lock();
    if (*vault) core::wipe_vault(**vault);
    vault->reset();
    // The hosts of the closed vault go with it.
    *state.login_index.lock() = LoginIndexSlot{};
    state.vault_file.lock()->reset();
}

AppResult<void> write_vault_file(AppState& state, const core::Vault& vault, const core::Key& key,
                                 const std::vector<std::uint8_t>& salt, std::chrono::system_clock::time_point now) {
    return write_vault_json(state, core::vault_to_secret_json(vault), key, salt, now);
}

AppResult<void> write_vault_json(AppState& state, core::SecretBuffer json, const core::Key& key,
                                 const std::vector<std::uint8_t>& salt, std::chrono::system_clock::time_point now) {
    auto envelope = core::seal_vault_json(std::move(json), key, salt);
    if (!envelope) return failure(envelope.error());
    auto file = state.vault_file.lock();
    auto saved = core::save_vault_file_over(state.vault_path, *envelope, core::from_time_point(now), *file);
    if (!saved) return failure(saved.error());
    *file = *saved;
    return {};
}

AppResult<void> save_vault(AppState& state, core::Vault vault, std::chrono::system_clock::time_point now) {
    return save_vault_and_json(state, with_its_json(std::move(vault)), now);
}

AppResult<void> save_vault_and_json(AppState& state, ReadVaultText read, std::chrono::system_clock::time_point now) {
    const core::WipeVaultOnExit wipe_unsaved(read.vault);
    std::optional<core::Vault> replaced;
    {
        auto writing = state.save_lock.lock();
        auto key = state.vault_key.lock();
        if (!key->has_value()) return core::make_unexpected(std::string(locked_text));
        auto salt = state.vault_salt.lock();
        if (!salt->has_value()) return core::make_unexpected(std::string(no_salt_text));
        if (auto written = write_vault_json(state, std::move(read.json), **key, **salt, now); !written) return written;
        replaced = std::exchange(*state.unlocked_vault.lock(), std::move(read.vault));
    }
    // Wiped outside the locks.
    if (replaced) core::wipe_vault(*replaced);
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
    store_open_vault(state, std::move(key).value(), std::move(salt), vault, *saved);
    return vault;
}

}  // namespace tarvek::backend

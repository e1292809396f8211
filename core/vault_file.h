#pragma once
// The vault file: sealing a Vault into an envelope, opening it again, and loading and saving the
// envelope on disk with a timestamped backup of the previous file.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/core_error.h"
#include "core/crypto/key.h"
#include "core/date_time.h"
#include "core/file_identity.h"
#include "core/file_read.h"
#include "core/models/vault.h"
#include "core/models/vault_envelope.h"
#include "core/random.h"
#include "core/secret_buffer.h"

namespace tarvek::core {

inline constexpr std::size_t vault_salt_size = 16;

// A new envelope under a fresh random salt and nonce. Fails with the KeyDerivation or EncryptionFailed
// error of the step that failed; the derived key is wiped on every path.
CoreResult<EncryptedVaultEnvelope> seal_vault(const Vault& vault, std::string_view master_password);
// The same drawing salt and nonce from `random`.
CoreResult<EncryptedVaultEnvelope> seal_vault(const Vault& vault, std::string_view master_password,
                                              RandomSource& random);

// A new envelope for a key already derived from `salt`, under a fresh nonce; the key stays its caller's.
// The vault's plaintext is wiped before this returns. Fails with EncryptionFailed.
CoreResult<EncryptedVaultEnvelope> seal_vault_with_key(const Vault& vault, const Key& key,
                                                       std::span<const std::uint8_t> salt,
                                                       RandomSource& random = system_random());
// The same for the vault's JSON as vault_to_secret_json writes it (which the caller vouches for), encrypted
// in its own buffer, which then holds only ciphertext.
CoreResult<EncryptedVaultEnvelope> seal_vault_json(SecretBuffer json, const Key& key,
                                                   std::span<const std::uint8_t> salt,
                                                   RandomSource& random = system_random());

// Fails with DecryptionFailed (a field that is not Base64, wrong password, nonce not 12 bytes, altered
// data), KeyDerivation (a salt under 8 bytes) or Serialization (the plaintext is not a Vault). The derived
// key is wiped on every path.
CoreResult<Vault> open_vault_with_password(const EncryptedVaultEnvelope& envelope, std::string_view master_password);

// As open_vault_with_password with a key already derived; the salt is not looked at. The key stays
// its caller's.
CoreResult<Vault> open_vault_with_key(const EncryptedVaultEnvelope& envelope, const Key& key);

// An envelope's three byte strings, decoded.
struct DecodedEnvelope {
    std::optional<std::vector<std::uint8_t>> salt;  // absent when not Base64: only opening with the password needs it
    std::vector<std::uint8_t> nonce;
    SecretBuffer ciphertext;  // decrypted in place, so it is a secret buffer from the start
};

// Fails with DecryptionFailed when the nonce or the ciphertext is not Base64.
CoreResult<DecodedEnvelope> decode_envelope(const EncryptedVaultEnvelope& envelope);

// As open_vault_with_key, decrypting in the ciphertext's own buffer; the vault's text was
// `ciphertext.size() - tag_size` bytes long.
CoreResult<Vault> open_decoded_vault(std::span<const std::uint8_t> nonce, SecretBuffer ciphertext, const Key& key);
// Decrypts the ciphertext in its own buffer; the vault's text, a view into it.
CoreResult<std::string_view> decrypt_vault_text(std::span<const std::uint8_t> nonce, SecretBuffer& ciphertext,
                                                const Key& key);

// Fails with Io "Arquivo de cofre não encontrado: {path}" when the path cannot be looked up, Io with the
// system's error when it cannot be read, and Serialization when the text is not an envelope.
CoreResult<EncryptedVaultEnvelope> load_vault_file(const std::filesystem::path& path);
// The two halves of load_vault_file, with its errors: the file's text, read once (read_file: `started` is
// handed its first `start_size` bytes before the rest is read; the identity of the file read is what a
// later save is checked against), and the envelope it holds.
CoreResult<FileText> read_vault_file_text(const std::filesystem::path& path, std::size_t start_size = 0,
                                          const std::function<void(std::string_view start)>& started = {});
CoreResult<EncryptedVaultEnvelope> parse_vault_file_text(std::string_view text);

// What a save does when the old file cannot be copied to its backup.
enum class BackupRule {
    best_effort,  // goes on without the backup
    required,     // fails with BackupFailed before anything is written
};

// Creates missing folders (0700), stages the new file under a fresh name of its own beside the file (0600,
// flushed), then puts it in place in one step: the old file swaps names with it and goes on as the backup
// named for `now` (a copy where it cannot: another owner's file, one open to others, a file system that
// cannot swap two names). A backup of that second that exists already is never replaced: the save then
// keeps none (BackupRule::best_effort) or the first free "_2", "_3"... name (BackupRule::required). When
// path is a symbolic link, the file it finally leads to is replaced and the link stays. Returns the
// identity of the file written. Fails with Io, or BackupFailed under BackupRule::required; every file in
// the folder is then as it was (a failed flush of the folder after the rename aside: the new file is in
// place).
CoreResult<FileIdentity> save_vault_file(const std::filesystem::path& path, const EncryptedVaultEnvelope& envelope,
                                         const DateTime& now, BackupRule backup = BackupRule::best_effort);
// The same at the current time.
CoreResult<FileIdentity> save_vault_file(const std::filesystem::path& path, const EncryptedVaultEnvelope& envelope);

// A conflict file a session wrote, which its next refused save replaces while it is still that file.
struct ConflictFile {
    std::filesystem::path path;
    FileIdentity identity;

    bool operator==(const ConflictFile&) const = default;
};

// What a session knows of the files its saves write.
struct SessionFiles {
    std::optional<FileIdentity> vault;      // the vault file it last read or wrote; absent: it knows of none
    std::optional<ConflictFile> conflict;   // its conflict file, once a save was refused

    bool operator==(const SessionFiles&) const = default;
};

// As save_vault_file, but replaces only the file the session knows (files.vault), or writes again a file
// deleted meanwhile; asked before staging, again just before the rename, and once more by the swap itself.
// Once the new file is in place, files.vault is its identity, even when the folder's flush after the rename
// failed (the save still reports that failure). When another writer has put another file there, nothing is
// replaced: the envelope is written to the session's conflict file (files.conflict, replaced while it is
// still the file the session wrote) or else beside path as "{stem}.conflict_{UTC %Y%m%d_%H%M%S}.bak" (with
// "_2", "_3"... when that name is taken), and the save fails with ChangedElsewhere naming that file, or
// carrying the Io error that kept it from being written.
CoreResult<void> save_vault_file_over(const std::filesystem::path& path, const EncryptedVaultEnvelope& envelope,
                                      const DateTime& now, SessionFiles& files);

// "{stem}.backup_{UTC %Y%m%d_%H%M%S}.bak" beside the file; the stem is "vault" when the name has none or
// it is not valid UTF-8.
std::filesystem::path backup_path_for(const std::filesystem::path& path, const DateTime& now);

}  // namespace tarvek::core

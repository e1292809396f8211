#pragma once
// The vault file: sealing a Vault into an envelope, opening it again, and loading and saving the
// envelope on disk with a timestamped backup of the previous file.

#include <filesystem>
#include <string_view>

#include "core/core_error.h"
#include "core/crypto/key.h"
#include "core/date_time.h"
#include "core/models/vault.h"
#include "core/models/vault_envelope.h"
#include "core/random.h"

namespace tarvek::core {

inline constexpr std::size_t vault_salt_size = 16;

// A new envelope under a fresh random salt and nonce. Fails with the KeyDerivation or EncryptionFailed
// error of the step that failed; the derived key is wiped on every path.
CoreResult<EncryptedVaultEnvelope> seal_vault(const Vault& vault, std::string_view master_password);
// The same drawing salt and nonce from `random`.
CoreResult<EncryptedVaultEnvelope> seal_vault(const Vault& vault, std::string_view master_password,
                                              RandomSource& random);

// Fails with DecryptionFailed (a field that is not Base64, wrong password, nonce not 12 bytes, altered
// data), KeyDerivation (a salt under 8 bytes) or Serialization (the plaintext is not a Vault). The derived
// key is wiped on every path.
CoreResult<Vault> open_vault_with_password(const EncryptedVaultEnvelope& envelope, std::string_view master_password);

// As open_vault_with_password with a key already derived; the salt is not looked at. The key stays
// its caller's.
CoreResult<Vault> open_vault_with_key(const EncryptedVaultEnvelope& envelope, const Key& key);

// Fails with Io "Arquivo de cofre não encontrado: {path}" when the path cannot be looked up, Io with the
// system's error when it cannot be read, and Serialization when the text is not an envelope.
CoreResult<EncryptedVaultEnvelope> load_vault_file(const std::filesystem::path& path);

// Creates missing folders (0700), copies an existing file to its backup (a failed copy is ignored), then
// replaces the file atomically (0600). Fails with Io; the old file is then untouched.
CoreResult<void> save_vault_file(const std::filesystem::path& path, const EncryptedVaultEnvelope& envelope);
// The same with the instant that names the backup.
CoreResult<void> save_vault_file(const std::filesystem::path& path, const EncryptedVaultEnvelope& envelope,
                                 const DateTime& now);

// "{stem}.backup_{UTC %Y%m%d_%H%M%S}.bak" beside the file; the stem is "vault" when the name has none or
// it is not valid UTF-8.
std::filesystem::path backup_path_for(const std::filesystem::path& path, const DateTime& now);

}  // namespace tarvek::core

#pragma once
// The vault session commands: whether a vault file exists, create, unlock, save and lock.
// Errors are the user-facing texts; a vault library error is passed on as its display text.

#include <chrono>
#include <string>
#include <string_view>

#include "apps/desktop/backend/app_result.h"
#include "apps/desktop/backend/app_state.h"
#include "apps/desktop/backend/vault_text_reading.h"
#include "core/models/vault.h"
#include "core/result.h"
#include "core/secret_buffer.h"

namespace tarvek::backend {

inline constexpr const char* no_vault_text = "Nenhum cofre encontrado no computador.";
inline constexpr const char* locked_text = "Cofre está bloqueado.";
inline constexpr const char* no_salt_text = "Salt do cofre não encontrado.";

// True when the vault path's metadata can be read (a folder of that name counts, and so does a link that
// leads to no file); never fails.
bool vault_exists(const AppState& state);

// Opens the vault file with the password and makes it the open vault (replacing one already open).
// The key is derived from the salt that the file's first bytes plainly hold while the rest is read, or,
// when they hold none or the envelope's own salt is another, once the envelope is decoded. Every failure
// keeps its text: the file's, the envelope's and the Base64's errors come before any of the key's.
// On any failure the state is unchanged. The answer is the vault's JSON text (vault_to_json's bytes, in
// a secret buffer), written from the opened vault before it is kept: no copy of the vault is made.
AppResult<core::SecretBuffer> unlock_vault(AppState& state, std::string_view master_password);

// Forgets the open vault: the key is wiped, then the salt and the vault dropped, one lock at a time.
// The file and the pending phone session are left alone.
void lock_vault(AppState& state);

// Encrypts the JSON of a vault read from a save's text (vault_to_json's bytes, which the file then holds as
// they are) with the open vault's key and salt under a fresh nonce, replaces the file (after a timestamped
// backup of the old one) and only then makes the vault the open vault (taken, not copied); the vault it
// replaces is wiped before this returns. A file another writer put in place since the vault was opened is
// not replaced: the vault goes to a conflict file beside it, which the error names.
AppResult<void> save_vault_and_json(AppState& state, ReadVaultText vault, std::chrono::system_clock::time_point now);

// A new empty vault sealed under the password, written over any file there (which is first copied to
// a timestamped backup: when that copy fails, nothing is replaced), then made the open vault.
AppResult<core::Vault> create_vault(AppState& state, std::string_view name, std::string_view master_password,
                                    std::chrono::system_clock::time_point now);

// Writes the vault encrypted with key and salt over the vault file the open vault was read from or last
// wrote, and remembers the file written; a file changed elsewhere meanwhile is kept and the vault written
// to the session's one conflict file beside it (core::save_vault_file_over). The caller holds the save
// lock, and no lock ranked after session_files.
AppResult<void> write_vault_file(AppState& state, const core::Vault& vault, const core::Key& key,
                                 const std::vector<std::uint8_t>& salt, std::chrono::system_clock::time_point now);
// The same for the vault's JSON as vault_to_secret_json writes it.
AppResult<void> write_vault_json(AppState& state, core::SecretBuffer json, const core::Key& key,
                                 const std::vector<std::uint8_t>& salt, std::chrono::system_clock::time_point now);

}  // namespace tarvek::backend

#pragma once
// The one road by which a vault file is opened, for the password's unlock and the phone's alike: the file
// read once, its envelope decoded, the key derived from the password while the rest of the file is read
// (or given), the text decrypted in place and read into the vault and the JSON the page is given.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "core/core_error.h"
#include "core/crypto/key.h"
#include "core/file_identity.h"
#include "core/models/vault.h"
#include "core/result.h"
#include "core/secret_buffer.h"

namespace tarvek::backend {

// The key that opens the file: derived from the master password and the file's salt, or one already
// derived (the one the paired phone's slot holds).
struct MasterPassword {
    std::string_view text;
};
using VaultKeySource = std::variant<MasterPassword, core::Key>;

struct OpenedVault {
    core::Key key;
    std::optional<std::vector<std::uint8_t>> salt;  // absent only when the key was given and the salt is not Base64
    core::Vault vault;
    core::SecretBuffer json;  // core::vault_to_json(vault), byte for byte
    core::FileIdentity file;  // the vault file read, which a later save may replace
};

// Where an opening failed: at the file (missing, unreadable, not an envelope) or at what it holds (not
// Base64, a key that does not open it, a text that is not a vault).
enum class FailedAt { file, contents };
struct OpenFailure {
    FailedAt step;
    core::CoreError error;
};

// The file's errors are core::load_vault_file's, the contents' those of core::open_vault_with_password
// (or, for a key given, core::open_vault_with_key), in the same order. Out of memory throws std::bad_alloc.
core::Result<OpenedVault, OpenFailure> open_vault_file(const std::filesystem::path& path, VaultKeySource key);

}  // namespace tarvek::backend

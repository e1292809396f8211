#pragma once
// AppState: the backend's only mutable state, shared by the commands and the local server.
//
// Lock order (checked by Guarded's ranks): save_lock, then vault_key, then vault_salt, then
// unlocked_vault, then login_index, then session_files; connect_session before unlocked_vault. An operation that needs one member takes it
// alone. Key, salt and vault are stored and cleared one lock at a time, so a reader may briefly see a
// new key beside an old or absent vault: readers test each member they take for presence.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "apps/desktop/backend/connect_records.h"
#include "apps/desktop/backend/guarded.h"
#include "core/crypto/key.h"
#include "core/file_identity.h"
#include "core/models/login_index.h"
#include "core/models/vault.h"
#include "core/vault_file.h"

namespace tarvek::backend {

inline constexpr std::uint16_t default_server_port = 48520;

// The login index of the open vault, and the vault lock's generation it was built at.
struct LoginIndexSlot {
    std::uint64_t generation = 0;
    std::shared_ptr<const core::LoginIndex> index;
};

struct AppState {
    // server_port: the port the local server bound (start-up binds before it builds the state).
    explicit AppState(const std::filesystem::path& data_dir, std::uint16_t port = default_server_port);

    // Fixed at construction; read without a lock.
    const std::filesystem::path vault_path;
    const std::filesystem::path biometric_slot_path;
    const std::uint16_t server_port;

    // Serialises every writer of the vault file, so two saves never share the temporary file.
    Guarded<std::monostate> save_lock{"save_lock", 0};
    // core::Key wipes itself whenever the optional replaces, clears or destroys it.
    Guarded<std::optional<core::Key>> vault_key{"vault_key", 1};
    Guarded<std::optional<std::vector<std::uint8_t>>> vault_salt{"vault_salt", 2};
    Guarded<std::optional<ConnectSession>> connect_session{"connect_session", 3};
    Guarded<std::optional<core::Vault>> unlocked_vault{"unlocked_vault", 4};
    // Emptied when the vault is locked; see vault_login_index.h.
    Guarded<LoginIndexSlot> login_index{"login_index", 5};
    // The vault file as the open vault last read or wrote it (a save replaces only that file, never one
    // another writer put there meanwhile) and the session's conflict file. Empty while the vault is locked.
    Guarded<core::SessionFiles> session_files{"session_files", 6};
};

using VaultReader = Guarded<std::optional<core::Vault>>::ReadGuard;

// Creates the data directory (mode 0700, parents included; a failure is ignored, the commands report
// their own file errors later) and builds the state with everything absent.
std::shared_ptr<AppState> make_app_state(const std::filesystem::path& data_dir,
                                         std::uint16_t server_port = default_server_port);

}  // namespace tarvek::backend

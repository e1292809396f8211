#include "apps/desktop/backend/store_open_vault.h"

#include <type_traits>
#include <utility>

#include "core/models/vault_wipe.h"

namespace tarvek::backend {

namespace {

template <class T, class V>
bool store(Guarded<T>& guarded, V&& value, PoisonedLock on_poisoned) {
    auto held = on_poisoned == PoisonedLock::end_program ? std::optional(guarded.lock()) : guarded.lock_unless_poisoned();
    if (!held) return false;
    // The vault it replaces must not be freed with its texts.
    if constexpr (std::is_same_v<T, std::optional<core::Vault>>) {
        if (**held) core::wipe_vault(***held);
    }
    **held = std::forward<V>(value);
    return true;
}

}  // namespace

bool store_open_vault(AppState& state, core::Key key, std::optional<std::vector<std::uint8_t>> salt, core::Vault vault,
                      core::FileIdentity file, PoisonedLock on_poisoned) {
    const core::WipeVaultOnExit wipe_unstored(vault);
    // The file last: a save coming in between is still checked against the file known before, so it may
    // refuse, but never replaces a file that the vault it writes was not read from.
    return store(state.vault_key, std::move(key), on_poisoned) && store(state.vault_salt, std::move(salt), on_poisoned) &&
           store(state.unlocked_vault, std::move(vault), on_poisoned) &&
           store(state.session_files, core::SessionFiles{.vault = file, .conflict = {}}, on_poisoned);
}

}  // namespace tarvek::backend

#include "apps/desktop/backend/vault_login_index.h"

namespace tarvek::backend {

std::shared_ptr<const core::LoginIndex> vault_login_index(AppState& state, const VaultReader& reader) {
    const std::uint64_t generation = reader.generation();
    {
        auto kept = state.login_index.lock_unless_poisoned();
        if (!kept) return nullptr;
        if ((*kept)->index && (*kept)->generation == generation) return (*kept)->index;
    }
    // Built outside the index's lock: other readers of the same vault keep going meanwhile.
    auto built = std::make_shared<const core::LoginIndex>(core::index_logins(**reader));
    auto kept = state.login_index.lock_unless_poisoned();
    if (!kept) return nullptr;
    **kept = LoginIndexSlot{.generation = generation, .index = built};
    return built;
}

}  // namespace tarvek::backend

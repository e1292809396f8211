/*
 * Finds the logins whose host matches an address, keeping each computed host by item position so
 * that later calls redo only those whose URL changed.
 */
#include "apps/desktop/server/login_host_cache.h"

#include "core/models/login_lookup.h"

namespace tarvek::app {

// The pointers lead into vault.items, so they hold only while the caller keeps the vault
// unchanged.
std::vector<const core::VaultItem*> LoginHostCache::find(const core::Vault& vault, std::string_view address) {
    std::vector<const core::VaultItem*> found;
    const std::string asked = core::login_host(address);
    if (asked.empty()) return found;
    std::lock_guard lock(mutex_);
    // New slots start empty; an item that moved fails the URL comparison below and is recomputed.
    entries_.resize(vault.items.size());
    for (std::size_t i = 0; i < vault.items.size(); ++i) {
        const auto* login = std::get_if<core::LoginPayload>(&vault.items[i].data);
        if (login == nullptr) continue;
        Entry& entry = entries_[i];
        if (entry.url != login->url) {
            entry.url = login->url;
            entry.host = core::login_host(login->url);
        }
        if (core::login_hosts_match(entry.host, asked)) found.push_back(&vault.items[i]);
    }
    return found;
}

}  // namespace tarvek::app

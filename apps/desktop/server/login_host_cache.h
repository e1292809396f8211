#pragma once
// The lower-cased hosts of a vault's logins, kept between requests of the extension: the logins route
// holds the vault's lock while it matches, so each request must scan thousands of items quickly. An
// entry is recomputed whenever its item's address differs from the one it was made from, so the cache
// never needs to know when the vault changed.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/models/vault.h"

namespace tarvek::app {

class LoginHostCache {
public:
    // The login items of the vault whose address matches `address` by host, in vault order: the same
    // items as core::find_logins_for_url.
    std::vector<const core::VaultItem*> find(const core::Vault& vault, std::string_view address);

private:
    struct Entry {
        std::string url;
        std::string host;
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;  // by item position; guarded by mutex_
};

}  // namespace tarvek::app

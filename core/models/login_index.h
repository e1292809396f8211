#pragma once
// The logins of one vault state grouped by lower-cased host, so a lookup by address costs its matches
// and the dots of the asked host, not a pass over every item. Finds exactly what find_logins_for_url
// finds, in the same order.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/models/vault.h"

namespace tarvek::core {

struct HostHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
using HostPositions = std::unordered_map<std::string, std::vector<std::size_t>, HostHash, std::equal_to<>>;

struct LoginIndex {
    // Positions of login items in the vault, ascending, under their host.
    HostPositions by_host;
    // The same positions under their host and under each parent domain of it ("a.b.com" under
    // "a.b.com", "b.com" and "com").
    HostPositions by_domain;
};

LoginIndex index_logins(const Vault& vault);

// The vault positions, ascending, of the indexed logins whose host matches `address`.
std::vector<std::size_t> find_indexed_logins(const LoginIndex& index, std::string_view address);

}  // namespace tarvek::core

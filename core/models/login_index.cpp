/*
 * Groups a vault's logins by host and answers lookups from those groups. Both building and asking
 * pass addresses through login_host, so the keys and the question have the same form. A lookup
 * joins stored hosts at or below the asked one, from by_domain, with those above it, from by_host.
 * Positions are valid only for the vault state that was indexed.
 */
#include "core/models/login_index.h"

#include <algorithm>
#include <utility>

#include "core/models/login_lookup.h"

namespace tarvek::core {

namespace {

// Each domain a host belongs to: itself, then every non-empty part after one of its dots.
template <class Visit>
void for_each_domain(std::string_view host, Visit visit) {
    // Each later part is shorter than the one before, so no domain is visited twice and a position
    // enters a by_domain list once.
    visit(host);
    for (std::size_t dot = host.find('.'); dot != std::string_view::npos && dot + 1 < host.size();
         dot = host.find('.', dot + 1))
        visit(host.substr(dot + 1));
}

const std::vector<std::size_t>* positions_under(const HostPositions& map, std::string_view host) {
    const auto found = map.find(host);
    return found == map.end() ? nullptr : &found->second;
}

}  // namespace

LoginIndex index_logins(const Vault& vault) {
    LoginIndex index;
    for (std::size_t position = 0; position < vault.items.size(); ++position) {
        // The payload decides what counts as a login, not the item's category.
        const auto* login = std::get_if<LoginPayload>(&vault.items[position].data);
        if (login == nullptr) continue;
        std::string host = login_host(login->url);
        if (host.empty()) continue;
        for_each_domain(host, [&](std::string_view domain) { index.by_domain[std::string(domain)].push_back(position); });
        // Must come after the by_domain loop, whose views point into `host`, because the move
        // empties it.
        index.by_host[std::move(host)].push_back(position);
    }
    return index;
}

std::vector<std::size_t> find_indexed_logins(const LoginIndex& index, std::string_view address) {
    std::vector<std::size_t> found;
    const std::string asked = login_host(address);
    if (asked.empty()) return found;
    // The asked host itself and its subdomains...
    if (const auto* same_or_below = positions_under(index.by_domain, asked)) found = *same_or_below;
    // ...and the domains it belongs to, each a distinct stored host.
    bool first = true;
    // The first visit is the asked host itself, whose logins by_domain already gave; taking them
    // again would list them twice. For "sub.bank.com" this leaves "bank.com" and "com".
    for_each_domain(asked, [&](std::string_view domain) {
        if (std::exchange(first, false)) return;
        if (const auto* above = positions_under(index.by_host, domain)) found.insert(found.end(), above->begin(), above->end());
    });
    // The joined lists are each ascending but not as a whole, and callers expect vault order.
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace tarvek::core

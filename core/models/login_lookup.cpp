#include "core/models/login_lookup.h"

#include <string>

#include "core/text/unicode.h"

namespace tarvek::core {

namespace {

bool ends_with_subdomain_of(std::string_view host, std::string_view parent) {
    return host.size() > parent.size() && host.ends_with(parent) && host[host.size() - parent.size() - 1] == '.';
}

std::string lower_host(std::string_view address) { return to_lower_full(extract_host(address)); }

bool hosts_match(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    return a == b || ends_with_subdomain_of(b, a) || ends_with_subdomain_of(a, b);
}

}  // namespace

std::string_view extract_host(std::string_view address) {
    std::string_view rest = trim_white_space(address);
    if (const auto scheme = rest.find("://"); scheme != std::string_view::npos) rest.remove_prefix(scheme + 3);
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));

    // The port's ":" can only follow the user information, which may hold ":" itself.
    const auto at = authority.rfind('@');
    const std::size_t host_start = at == std::string_view::npos ? 0 : at + 1;
    std::string_view host;
    if (host_start < authority.size() && authority[host_start] == '[') {
        const auto close = authority.find(']', host_start);
        host = close == std::string_view::npos ? std::string_view() : authority.substr(0, close + 1);
    } else {
        host = authority.substr(0, authority.find(':', host_start));
    }
    if (host.starts_with("www.")) host.remove_prefix(4);
    return host;
}

bool domains_match(std::string_view first, std::string_view second) {
    return hosts_match(lower_host(first), lower_host(second));
}

std::vector<const VaultItem*> find_logins_for_url(const Vault& vault, std::string_view address) {
    std::vector<const VaultItem*> found;
    const std::string asked = lower_host(address);
    if (asked.empty()) return found;
    for (const VaultItem& item : vault.items) {
        const auto* login = std::get_if<LoginPayload>(&item.data);
        if (login != nullptr && hosts_match(lower_host(login->url), asked)) found.push_back(&item);
    }
    return found;
}

}  // namespace tarvek::core

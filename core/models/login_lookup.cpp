/*
 * Finds the stored logins that belong to a web address by comparing hosts. An address is cut to a
 * view of its host, then lower-cased, and two hosts match when they are equal or one is the other
 * with more labels in front. The vault search lower-cases the asked address once and compares
 * ASCII hosts without building strings. That shortcut repeats the rule of hosts_match, so a change
 * to one must be made in the other too.
 */
#include "core/models/login_lookup.h"

#include <string>

#include "core/text/unicode.h"

namespace tarvek::core {

namespace {

bool ends_with_subdomain_of(std::string_view host, std::string_view parent) {
    // The size test must come first, or the index would wrap. The dot test stops a mere suffix:
    // for "badexample.com" and "example.com" the index is 14 - 11 - 1 = 2, a "d", so the answer is
    // false.
    return host.size() > parent.size() && host.ends_with(parent) && host[host.size() - parent.size() - 1] == '.';
}

std::string lower_host(std::string_view address) { return to_lower_full(extract_host(address)); }

bool hosts_match(std::string_view a, std::string_view b) {
    // Two empty hosts would otherwise be equal, and an empty parent would match a host that ends
    // in a dot.
    if (a.empty() || b.empty()) return false;
    return a == b || ends_with_subdomain_of(b, a) || ends_with_subdomain_of(a, b);
}

bool is_ascii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

char ascii_lower_char(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the ASCII text, lower-cased, equals the lower-case text.
bool ascii_equals_lowered(std::string_view ascii, std::string_view lowered) {
    if (ascii.size() != lowered.size()) return false;
    for (std::size_t i = 0; i < ascii.size(); ++i)
        if (ascii_lower_char(ascii[i]) != lowered[i]) return false;
    return true;
}

// hosts_match(lower_host(address), asked) without lower-casing an ASCII host into a new string: full
// lower-casing folds only A to Z there, and a vault of thousands of logins is searched per request.
bool host_matches_lowered(std::string_view host, const std::string& asked) {
    if (!is_ascii(host)) return hosts_match(to_lower_full(host), asked);
    // Only the stored host is tested here; asked must not be empty, which find_logins_for_url
    // ensures by returning early.
    if (host.empty()) return false;
    if (ascii_equals_lowered(host, asked)) return true;
    // For "login.example.com" and asked "example.com" the index is 17 - 11 - 1 = 5, the dot, and
    // the last 11 characters are then compared.
    if (host.size() > asked.size() && host[host.size() - asked.size() - 1] == '.' &&
        ascii_equals_lowered(host.substr(host.size() - asked.size()), asked))
        return true;
    return asked.size() > host.size() && asked[asked.size() - host.size() - 1] == '.' &&
           ascii_equals_lowered(host, std::string_view(asked).substr(asked.size() - host.size()));
}

}  // namespace

std::string_view extract_host(std::string_view address) {
    std::string_view rest = trim_white_space(address);
    if (const auto scheme = rest.find("://"); scheme != std::string_view::npos) rest.remove_prefix(scheme + 3);
    // A plain loop: find_first_of with a set runs a search of the set for every character.
    std::size_t authority_end = 0;
    while (authority_end < rest.size() && rest[authority_end] != '/' && rest[authority_end] != '?' &&
           rest[authority_end] != '#')
        ++authority_end;
    const std::string_view authority = rest.substr(0, authority_end);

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

std::string login_host(std::string_view address) { return lower_host(address); }

bool login_hosts_match(std::string_view first, std::string_view second) {
    return hosts_match(first, second);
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
        if (login != nullptr && host_matches_lowered(extract_host(login->url), asked)) found.push_back(&item);
    }
    return found;
}

}  // namespace tarvek::core

#pragma once
// Stored logins that belong to a web address, matched by host.

#include <string>
#include <string_view>
#include <vector>

#include "core/models/vault.h"

namespace tarvek::core {

// The host part of an address, as a view into it: white space trimmed, the scheme up to the first
// "://" dropped, cut at the first "/", "?", "#" or port ":", and one leading "www." removed.
// A user name before "@" stays part of the host; a port's ":" is only looked for after the last "@",
// so "bank.com:x@evil.com" stays whole. A bracketed IPv6 literal stays whole ("[::1]"); an unclosed
// bracket gives an empty host.
std::string_view extract_host(std::string_view address);

// Whether two addresses name the same host, or one names a subdomain of the other (hosts compared
// after full Unicode lower-casing). An empty host matches nothing. Symmetric.
bool domains_match(std::string_view first, std::string_view second);

// The lower-cased host of an address, the form find_logins_for_url compares.
std::string login_host(std::string_view address);
// Whether two lower-cased hosts are the same or one is a subdomain of the other; an empty host matches
// nothing. find_logins_for_url's rule, for callers that keep lower-cased hosts of their own.
bool login_hosts_match(std::string_view first, std::string_view second);

// The items whose payload is a login (whatever their category) with a url matching `address`, in
// vault order. The pointers are valid while the vault is unchanged. Cannot fail.
std::vector<const VaultItem*> find_logins_for_url(const Vault& vault, std::string_view address);

}  // namespace tarvek::core

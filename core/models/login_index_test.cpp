/*
 * Holds the index to the plain vault search: for the same vault and address, find_indexed_logins
 * must give the same items in the same order as find_logins_for_url. The comparisons state no
 * expected matches of their own, so a change to the matching rules has to reach both lookups. A
 * small vault covers typical addresses, a generated one crosses many hosts with many spellings,
 * and the last test pins down the empty cases directly.
 */
#include "core/models/login_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/models/login_lookup.h"

namespace tarvek::core {
namespace {

VaultItem item_of(std::string title, ItemData data, ItemCategory category = ItemCategory::login) {
    VaultItem item;
    item.title = std::move(title);
    item.category = category;
    item.data = std::move(data);
    return item;
}

VaultItem login_at(std::string url, ItemCategory category = ItemCategory::login) {
    // `url` is copied for both title and payload; moving it into one could empty it before the
    // other is built, as arguments are evaluated in no fixed order.
    return item_of(url, LoginPayload{.username = "ana", .password = "x", .url = url, .totp_secret = std::nullopt}, category);
}

// Turns positions into item pointers, so a comparison checks which items were found and not merely
// equal contents. The pointers lead into `vault`, which must outlive the result.
std::vector<const VaultItem*> indexed_matches(const Vault& vault, std::string_view asked) {
    std::vector<const VaultItem*> found;
    for (const std::size_t position : find_indexed_logins(index_logins(vault), asked)) found.push_back(&vault.items[position]);
    return found;
}

TEST(LoginIndex, FindsWhatTheVaultSearchFinds) {
    Vault vault;
    for (const char* url : {"https://www.Bank.com/x", "bank.com:8443", "sub.bank.com", "notbank.com", "https://bank.com@evil.com",
                            "https://[::1]:8080", "", " https://BÁNK.com ", "http://bank.co"})
        vault.items.push_back(login_at(url));
    for (const char* asked : {"bank.com", "https://sub.bank.com/a", "evil.com", "[::1]", "báNk.com", "", "bank.co"})
        EXPECT_EQ(indexed_matches(vault, asked), find_logins_for_url(vault, asked)) << asked;
}

// Hosts that are equal, parents or children of each other, or only look alike (suffixes without a dot,
// empty labels, case, non-ASCII, IP literals), under every way an address may dress them; the same
// hosts, and a few others, are asked.
const char* const varied_hosts[] = {
    "bank.com", "sub.bank.com", "a.sub.bank.com", "bank.com.br", "notbank.com", "com", "BANK.COM", "Sub.Bank.Com",
    "bank.com.", ".bank.com", "bank..com", "bánk.com", "BÁNK.COM", "xn--bnk-8la.com", "[::1]", "[::1", "192.168.0.1",
    "0.1", "www.bank.com", "www.www.bank.com", "user@bank.com", "bank.com:x@evil.com", "ſub.bank.com", "İ.bank.com",
};
const char* const dressings[] = {"", "https://", "http://www.", "  HTTPS://WWW.", "ftp://u:p@", "//"};
const char* const tails[] = {"", "/", "/login?next=/", ":8443", ":8443/x", "?q=a.b", "#frag", " "};

// Crosses 24 hosts, 6 dressings and 8 tails into 1152 logins, then adds three items among them.
Vault varied_vault() {
    Vault vault;
    for (const char* host : varied_hosts)
        for (const char* dressing : dressings)
            for (const char* tail : tails) vault.items.push_back(login_at(std::string(dressing) + host + tail));
    // Items of other kinds in between, one a login payload filed under another category.
    vault.items.insert(vault.items.begin() + 7, item_of("Nota", SecureNotePayload{.content = "https://bank.com"}));
    // Items that are no logins still take up a position, so an index that counted only logins
    // would point at the wrong items from here on.
    vault.items.insert(vault.items.begin() + 40, item_of("Wifi", WifiPayload{.ssid = "bank.com", .password = "x", .security = "WPA2", .hidden = false}));
    // Carries a login payload under the wifi category, so it must be found like any other login.
    // The inserts go in ascending order, which keeps the earlier ones at 7 and 40.
    vault.items.insert(vault.items.begin() + 90, login_at("https://bank.com/wifi", ItemCategory::wifi));
    return vault;
}

TEST(LoginIndex, FindsWhatTheVaultSearchFindsInALargeVariedVault) {
    const Vault vault = varied_vault();
    const LoginIndex index = index_logins(vault);
    // Addresses without a host, an unrelated host and bare endings such as "ank.com", which is a
    // suffix of "bank.com" but not a domain it belongs to.
    std::vector<std::string> asked = {"", "/path", "https://", "example.org", "b.com", "ank.com", "m", "."};
    for (const char* host : varied_hosts) {
        asked.push_back(host);
        asked.push_back(std::string("https://www.") + host + "/a?b#c");
        // Two labels below each stored host, so that matches have to come from walking up through
        // the parent domains.
        asked.push_back(std::string("deep.er.") + host);
    }
    // Adds up the matches over the 80 addresses asked; the final check needs more than one per
    // address on average.
    std::size_t matched = 0;
    for (const std::string& address : asked) {
        std::vector<const VaultItem*> found;
        for (const std::size_t position : find_indexed_logins(index, address)) found.push_back(&vault.items[position]);
        const auto expected = find_logins_for_url(vault, address);
        EXPECT_EQ(found, expected) << address;
        matched += expected.size();
    }
    EXPECT_GT(matched, asked.size());  // the table exercises matches, not only misses
}

// Two missing hosts must not count as equal: index_logins leaves out a login without a host, and
// find_indexed_logins returns early when the asked address has none.
TEST(LoginIndex, AnEmptyVaultOrHostFindsNothing) {
    EXPECT_TRUE(indexed_matches(Vault{}, "bank.com").empty());
    Vault vault;
    vault.items.push_back(login_at(""));
    vault.items.push_back(login_at("https:///path"));
    EXPECT_TRUE(indexed_matches(vault, "").empty());
    EXPECT_TRUE(indexed_matches(vault, "https:///x").empty());
}

}  // namespace
}  // namespace tarvek::core

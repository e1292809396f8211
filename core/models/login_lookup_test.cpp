/*
 * Checks host extraction and host matching with tables of named cases, and the vault search with a
 * small hand-built vault. The extraction cases pin the exact text cut from an address, and the
 * matching cases run in both directions because the rule is symmetric. The search test then shows
 * that the payload held by an item decides, not its category, and that results keep vault order
 * and point into the vault itself.
 */
#include "core/models/login_lookup.h"

#include <gtest/gtest.h>

#include "core/testing/case_name.h"

namespace tarvek::core {
namespace {

struct HostCase {
    // Becomes part of the test's name through case_name, so it should be unique within its table.
    std::string_view name;
    std::string_view address;
    std::string_view host;
};

class ExtractHost : public ::testing::TestWithParam<HostCase> {};

TEST_P(ExtractHost, CutsToTheHost) { EXPECT_EQ(extract_host(GetParam().address), GetParam().host); }

// Expected hosts keep their letter case, since extract_host cuts but does not fold. The cases with
// "@" matter most: text before it stays in the host, so a bank's name placed there can't pass as
// the site. An "@" after the first "/" is outside the authority and has no effect.
const HostCase host_cases[] = {
    {"Plain", "https://example.com/path?q=1#f", "example.com"},
    {"Port", "http://example.com:8080/", "example.com"},
    {"Www", "https://www.example.com", "example.com"},
    {"WwwOnlyOnce", "https://www.www.example.com", "www.example.com"},
    {"WwwCapitalsKept", "https://WWW.Example.com", "WWW.Example.com"},
    {"NoScheme", "example.com/login", "example.com"},
    {"BareHost", "example.com", "example.com"},
    {"WhiteSpaceTrimmed", " \u00a0https://example.com \n", "example.com"},
    {"QueryRightAfterHost", "example.com?x", "example.com"},
    {"FragmentRightAfterHost", "example.com#x", "example.com"},
    {"Empty", "", ""},
    {"StartsWithSlash", "/path", ""},
    {"StartsWithColon", ":8080", ""},
    {"SchemeOnly", "https://", ""},
    {"FirstSchemeSeparator", "https://a.com/?next=http://b.com", "a.com"},
    {"UserNameKept", "https://user@example.com/", "user@example.com"},
    {"UserNameAndPort", "https://user@example.com:443/", "user@example.com"},
    {"ColonInUserInfo", "https://bank.com:x@evil.com/", "bank.com:x@evil.com"},
    {"ColonInUserInfoAndPort", "https://bank.com:x@evil.com:443/", "bank.com:x@evil.com"},
    {"AtAfterPathIgnored", "https://evil.com/x@bank.com", "evil.com"},
    {"Ipv6", "http://[::1]:8080/", "[::1]"},
    {"Ipv6WithoutPort", "http://[2001:db8::1]/a", "[2001:db8::1]"},
    {"Ipv6WithUser", "http://u@[::1]:80/", "u@[::1]"},
    {"Ipv6Unclosed", "http://[::1/", ""},
};

INSTANTIATE_TEST_SUITE_P(All, ExtractHost, ::testing::ValuesIn(host_cases),
                         core::testing::case_name);

struct MatchCase {
    std::string_view name;
    // The two addresses are whole addresses, not hosts, so each case also goes through extraction
    // and lower-casing.
    std::string_view stored;
    std::string_view asked;
    bool match;
};

class DomainsMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(DomainsMatch, ComparesHostsBothWays) {
    EXPECT_EQ(domains_match(GetParam().stored, GetParam().asked), GetParam().match);
    // The swapped call catches a rule that accepts a subdomain on one side only.
    EXPECT_EQ(domains_match(GetParam().asked, GetParam().stored), GetParam().match);
}

const MatchCase match_cases[] = {
    {"SameHost", "https://example.com", "http://example.com:8080/x", true},
    {"WwwOnOneSide", "https://www.example.com/", "example.com", true},
    {"SubdomainOfStored", "example.com", "https://login.example.com/", true},
    {"DeepSubdomain", "https://a.b.example.com", "example.com", true},
    {"MereSuffix", "example.com", "https://badexample.com", false},
    {"DifferentHosts", "example.com", "example.org", false},
    {"LetterCase", "https://EXAMPLE.com", "example.COM", true},
    {"UnicodeCase", "https://ÁRVORE.com.br", "árvore.com.br", true},
    {"CapitalWwwIsSubdomain", "https://WWW.example.com", "example.com", true},
    {"EmptyStored", "", "example.com", false},
    {"BothEmpty", "", "", false},
    {"NoHost", "/path", "/path", false},
    {"UserNameOnlyMatchesItself", "https://user@example.com", "https://example.com", false},
    {"SameUserName", "https://user@example.com", "user@example.com:80", true},
    {"UserInfoColonNotAnotherSite", "https://bank.com", "https://bank.com:x@evil.com/", false},
    {"UserInfoColonNotTheRealHost", "https://evil.com", "https://bank.com:x@evil.com/", false},
    {"Ipv6Same", "http://[::1]:8080/", "http://[::1]/", true},
    {"Ipv6Different", "http://[::1]/", "http://[::2]/", false},
    {"Ipv6NotOtherHosts", "http://[::1]/", "http://[", false},
};

INSTANTIATE_TEST_SUITE_P(All, DomainsMatch, ::testing::ValuesIn(match_cases),
                         core::testing::case_name);

// Category and payload are set independently, which lets a test build items where the two
// disagree.
VaultItem item_with(ItemCategory category, ItemData data, std::string title) {
    VaultItem item;
    item.title = std::move(title);
    item.category = category;
    item.data = std::move(data);
    return item;
}

LoginPayload login(std::string url) { return LoginPayload{"u", "p", std::move(url), std::nullopt}; }

TEST(FindLoginsForUrl, GoesByPayloadKindInVaultOrder) {
    Vault vault;
    // Two items disagree on purpose: a login category holding Wi-Fi data whose first field is
    // "example.com", and a note category holding a login. The item with an empty url must be
    // passed over, and the last item repeats the first url to show that duplicates are all
    // returned.
    vault.items = {
        item_with(ItemCategory::login, login("https://example.com"), "first"),
        item_with(ItemCategory::login, WifiPayload{"example.com", "", "", false}, "wifi-data"),
        item_with(ItemCategory::secure_note, login("sub.example.com"), "note-category"),
        item_with(ItemCategory::login, login("https://other.com"), "other"),
        item_with(ItemCategory::login, login(""), "empty"),
        item_with(ItemCategory::login, login("https://example.com"), "duplicate"),
    };
    std::vector<std::string> titles;
    for (const VaultItem* found : find_logins_for_url(vault, "https://www.example.com/login")) titles.push_back(found->title);
    EXPECT_EQ(titles, (std::vector<std::string>{"first", "note-category", "duplicate"}));
    EXPECT_TRUE(find_logins_for_url(vault, "").empty());
    // Compares addresses, not contents: the result must be the vault's own element at index 3, not
    // a copy.
    EXPECT_EQ(find_logins_for_url(vault, "https://other.com").front(), &vault.items[3]);
}

}  // namespace
}  // namespace tarvek::core

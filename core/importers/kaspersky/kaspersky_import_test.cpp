/*
 * Checks the import through its public functions: which reader ends up supplying the items, what
 * happens to the rest of the vault, and how a TOTP secret is cut out of free text. Routing and
 * secret extraction are tables of named cases run by parameterised tests; loops cover the
 * positions that a table would make tedious. A fixed time keeps most results repeatable, while the
 * test of the short overload reads the real clock and has to bracket it.
 */
#include "core/importers/kaspersky/kaspersky_import.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/importers/kaspersky/import_test_support.h"
#include "core/testing/case_name.h"
#include "core/testing/fake_random.h"

namespace tarvek::core {
namespace {

// ---- routing ----

using import_test::ExpectedItem;
using import_test::login;

// The name and text are views of string literals, which outlive the copies googletest makes of a
// case.
struct RouteCase {
    std::string_view name;
    // googletest finds this by argument-dependent lookup and prints the case name on failure
    // instead of the raw bytes of the struct.
    friend void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }
    std::string_view text;
    std::vector<ExpectedItem> expected;
};

// The leading :: is needed: inside tarvek::core a plain "testing" means core::testing, where
// FakeRandom lives, not googletest.
class ImportKasperskyRouting : public ::testing::TestWithParam<RouteCase> {};

TEST_P(ImportKasperskyRouting, PicksTheReader) {
    Vault vault = import_test::empty_vault();
    auto random = testing::FakeRandom::counting();
    const std::size_t count = import_kaspersky(GetParam().text, vault, VaultFolder{}, import_test::fixed_now, random);
    // The returned count is checked apart from the items, since the two could disagree.
    EXPECT_EQ(count, GetParam().expected.size());
    import_test::expect_items(vault.items, GetParam().expected);
}

// Two rows show how the section line decides the kind: a clean "Notes" makes N a secure note, but
// "Notes" followed by the byte 0xFF is no known section, so the same entry falls back to a login.
const RouteCase route_cases[] = {
    // Once the CSV reader adds an item the text parser never runs, so key lines stay CSV records.
    {"csv_that_adds_wins", "name,username\nA,ana\nLogin: bob\n",
     {login("A", "ana", "", ""), login("Login: bob", "", "", "")}},
    {"header_alone_goes_to_text", "name,url,username,password\nLogin: ana\n", {login("Login: ana", "", "", "")}},
    {"no_credential_column_goes_to_text", "Websites\nWebsite name: A\nLogin: a\n", {login("A", "a", "", "")}},
    {"unreadable_header_goes_to_text", "Notes\xff\nName: N\n", {login("N", "", "", "")}},
    {"bom_csv", "\xEF\xBB\xBFUsername,Password\nana,pw\n", {login("Sem Título", "ana", "pw", "")}},
    {"bom_text", "\xEF\xBB\xBFNotes\nName: N\n", {{"N", ItemCategory::secure_note, SecureNotePayload{""}, std::nullopt}}},
    {"empty_text", "", {}},
    {"neither_shape", "just some words\nand more\n", {}},
};

INSTANTIATE_TEST_SUITE_P(All, ImportKasperskyRouting, ::testing::ValuesIn(route_cases),
                         core::testing::case_name);

// The vault starts with one item and gets two from each import, so 1 + 2 + 2 = 5; the second
// import repeats the first at indexes 3 and 4.
TEST(ImportKaspersky, AppendsAfterExistingItemsAndDoublesOnASecondImport) {
    constexpr std::string_view text = "Websites\nWebsite name: A\nLogin: a\n---\nWebsite name: B\nLogin: b\n";
    Vault vault = import_test::empty_vault();
    // The system's generator: each import draws a whole batch, so a short repeating fake would hand the
    // second import the first one's identifiers.
    RandomSource& random = system_random();
    // Same title and user name as the first entry of the text, so any merging with existing items
    // would show up in the counts below.
    VaultItem existing;
    existing.title = "A";
    existing.data = LoginPayload{"a", "", "", std::nullopt};
    vault.items.push_back(existing);

    EXPECT_EQ(import_kaspersky(text, vault, VaultFolder{}, import_test::fixed_now, random), 2u);
    EXPECT_EQ(import_kaspersky(text, vault, VaultFolder{}, import_test::fixed_now, random), 2u);
    // An ASSERT, because the lines below index up to 3 and must not run on a shorter vector.
    ASSERT_EQ(vault.items.size(), 5u);
    EXPECT_EQ(vault.items[0], existing);
    EXPECT_EQ(vault.items[1].title, "A");
    EXPECT_EQ(vault.items[3].title, "A");
    EXPECT_NE(vault.items[1].id, vault.items[3].id);
    EXPECT_EQ(vault.updated_at, import_test::fixed_now);
}

// Neither reader makes an item of this text, so nothing is appended and updated_at, which moves
// along with an append, must keep its old value too.
TEST(ImportKaspersky, NothingAddedLeavesTheVaultAsItWas) {
    Vault vault = import_test::empty_vault();
    const Vault before = vault;
    auto random = testing::FakeRandom::counting();
    EXPECT_EQ(import_kaspersky("name,url\nA,a.example\n", vault, VaultFolder{}, import_test::fixed_now, random), 0u);
    EXPECT_EQ(vault, before);
}

// The short overload reads the clock once per import, so both items and the vault carry the same
// instant, which must lie between the two readings taken here.
TEST(ImportKaspersky, EntryPointStampsItemsWithOneInstant) {
    Vault vault = import_test::empty_vault();
    const DateTime before = now_utc();
    ASSERT_EQ(import_kaspersky("username\nana\nbob\n", vault, VaultFolder::builtin(FolderKind::work)), 2u);
    const DateTime after = now_utc();
    for (const auto& item : vault.items) {
        EXPECT_EQ(item.created_at, item.updated_at);
        EXPECT_LE(before, item.created_at);
        EXPECT_LE(item.created_at, after);
    }
    EXPECT_NE(vault.items[0].id, vault.items[1].id);
    EXPECT_EQ(vault.updated_at, vault.items.back().created_at);
}

// ---- TOTP secrets ----

struct SecretCase {
    std::string_view name;
    friend void PrintTo(const SecretCase& c, std::ostream* os) { *os << c.name; }
    std::string_view text;
    std::optional<std::string> expected;
};

class ExtractOtpSecret : public ::testing::TestWithParam<SecretCase> {};

TEST_P(ExtractOtpSecret, FindsTheSecret) { EXPECT_EQ(extract_otp_secret(GetParam().text), GetParam().expected); }

// The minimum of 8 bytes applies after upper-casing: "abcdeŉ" is 5 + 2 = 7 bytes before and 5 + 3
// = 8 after, so it passes. In "first_marker_wins" the value "short" has 5 bytes and settles the
// result; the longer second value is not tried.
const SecretCase secret_cases[] = {
    {"otpauth_address", "otpauth://totp/x?secret=jbakq3syrdoz7pza&issuer=X", "JBFHX9CSUMMI2IFV"},
    {"to_the_end", "secret=abcdefgh", "ABCDEFGH"},
    {"eight_bytes", "secret=abcdefgh&x", "ABCDEFGH"},
    {"seven_bytes_too_short", "secret=abcdefg&x", std::nullopt},
    {"empty_value", "secret=&abcdefghij", std::nullopt},
    {"no_marker", "JBFHX9CSUMMI2IFV", std::nullopt},
    {"marker_is_case_sensitive", "Secret=JBFHX9CSUMMI2IFV", std::nullopt},
    {"first_marker_wins", "secret=short&secret=LONGENOUGHSECRET", std::nullopt},
    {"stops_at_line_break", "secret=JBFHX9CSUMMI2IFV\nrest of my notes", "JBFHX9CSUMMI2IFV"},
    {"stops_at_blank", "secret=JBFHX9CSUMMI2IFV and more", "JBFHX9CSUMMI2IFV"},
    {"stops_at_unicode_space", "secret=JBFHX9CSUMMI2IFV\u00a0x", "JBFHX9CSUMMI2IFV"},
    {"blank_right_after_marker", "secret= JBFHX9CSUMMI2IFV", std::nullopt},
    {"full_upper_case_mapping", "secret=straßeab", "STRASSEAB"},
    // The length counts after upper-casing: two-byte "ŉ" becomes three-byte "ʼN".
    {"length_counted_after_mapping", "secret=abcdeŉ", "ABCDEʼN"},
};

INSTANTIATE_TEST_SUITE_P(All, ExtractOtpSecret, ::testing::ValuesIn(secret_cases),
                         core::testing::case_name);

// The secret's ASCII is looked at a block at a time: whatever ends it, at any place of a block or of the
// tail, ends it there; a letter that is not ASCII goes on to the code-point rule.
TEST(ExtractOtpSecret, StopsWhereverTheEndFalls) {
    // The last two terminators are multi-byte spaces, which the block scan stops at as non-ASCII
    // and the code-point loop then recognises as white space.
    for (const std::string_view end : {"&", " ", "\t", "\n", "\v", "\f", "\r", "\u00a0", "\u3000"}) {
        // Starts at 8 because a shorter secret would yield nothing whatever ended it; each further
        // length moves the terminator one byte on.
        for (std::size_t length = 8; length < 42; ++length) {
            const std::string secret(length, 'k');
            EXPECT_EQ(extract_otp_secret("secret=" + secret + std::string(end) + "more"), std::string(length, 'K'))
                << int(end[0]) << " after " << length;
        }
    }
    // Here the block scan also stops at a non-ASCII byte, but "é" is a letter, so the secret runs
    // on through "a" and ends at the blank: 8 letters k give "KKKKKKKKÉA".
    for (std::size_t length = 8; length < 42; ++length) {
        EXPECT_EQ(extract_otp_secret("secret=" + std::string(length, 'k') + "éa b"), std::string(length, 'K') + "ÉA")
            << length;
    }
}

}  // namespace
}  // namespace tarvek::core

#include "core/importers/kaspersky/kaspersky_import.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/importers/kaspersky/import_test_support.h"
#include "core/testing/fake_random.h"

namespace tarvek::core {
namespace {

using import_test::ExpectedItem;
using import_test::login;

struct Case {
    std::string_view name;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
    std::string_view text;
    std::vector<ExpectedItem> expected;
};

class ImportKasperskyRouting : public ::testing::TestWithParam<Case> {};

TEST_P(ImportKasperskyRouting, PicksTheReader) {
    Vault vault = import_test::empty_vault();
    auto random = testing::FakeRandom::counting();
    const std::size_t count = import_kaspersky(GetParam().text, vault, VaultFolder{}, import_test::fixed_now, random);
    EXPECT_EQ(count, GetParam().expected.size());
    import_test::expect_items(vault.items, GetParam().expected);
}

const Case cases[] = {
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

INSTANTIATE_TEST_SUITE_P(All, ImportKasperskyRouting, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImportKaspersky, AppendsAfterExistingItemsAndDoublesOnASecondImport) {
    constexpr std::string_view text = "Websites\nWebsite name: A\nLogin: a\n---\nWebsite name: B\nLogin: b\n";
    Vault vault = import_test::empty_vault();
    auto random = testing::FakeRandom::counting();
    VaultItem existing;
    existing.title = "A";
    existing.data = LoginPayload{"a", "", "", std::nullopt};
    vault.items.push_back(existing);

    EXPECT_EQ(import_kaspersky(text, vault, VaultFolder{}, import_test::fixed_now, random), 2u);
    EXPECT_EQ(import_kaspersky(text, vault, VaultFolder{}, import_test::fixed_now, random), 2u);
    ASSERT_EQ(vault.items.size(), 5u);
    EXPECT_EQ(vault.items[0], existing);
    EXPECT_EQ(vault.items[1].title, "A");
    EXPECT_EQ(vault.items[3].title, "A");
    EXPECT_NE(vault.items[1].id, vault.items[3].id);
    EXPECT_EQ(vault.updated_at, import_test::fixed_now);
}

TEST(ImportKaspersky, NothingAddedLeavesTheVaultAsItWas) {
    Vault vault = import_test::empty_vault();
    const Vault before = vault;
    auto random = testing::FakeRandom::counting();
    EXPECT_EQ(import_kaspersky("name,url\nA,a.example\n", vault, VaultFolder{}, import_test::fixed_now, random), 0u);
    EXPECT_EQ(vault, before);
}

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

}  // namespace
}  // namespace tarvek::core

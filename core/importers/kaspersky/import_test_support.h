/*
 * Builds the starting vault and the expected items for the importer's tests, and compares them
 * with what an import produced. expect_items covers what differs from item to item,
 * expect_import_stamp the folder, tag and times. The latter holds only for imports run with
 * fixed_now as their current time.
 */
#pragma once
// Shared pieces of the importer's tests: a fixed instant and the expected shape of an imported item.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/models/vault.h"

namespace tarvek::core::import_test {

inline const DateTime fixed_now{1'765'880'000, 123'000'000};

inline Vault empty_vault() {
    Vault vault;
    vault.name = "Teste";
    // Earlier than fixed_now, so a test can tell whether an import moved updated_at.
    vault.created_at = DateTime{1'700'000'000, 0};
    vault.updated_at = vault.created_at;
    return vault;
}

struct ExpectedItem {
    std::string title;
    ItemCategory category = ItemCategory::login;
    ItemData data;
    std::optional<std::string> notes;
};

inline ExpectedItem login(std::string title, std::string username, std::string password, std::string url,
                          std::optional<std::string> notes = std::nullopt,
                          std::optional<std::string> totp = std::nullopt) {
    return {std::move(title), ItemCategory::login,
            LoginPayload{std::move(username), std::move(password), std::move(url), std::move(totp)}, std::move(notes)};
}

// Compares the kind-specific parts; the parts every import sets alike are checked by
// expect_import_stamp.
inline void expect_items(const VaultItems& items, const std::vector<ExpectedItem>& expected) {
    // A fatal failure returns from this helper only, not from the calling test; it keeps the loop
    // from indexing past the end of expected.
    ASSERT_EQ(items.size(), expected.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE("item " + std::to_string(i));
        EXPECT_EQ(items[i].title, expected[i].title);
        EXPECT_EQ(items[i].category, expected[i].category);
        EXPECT_EQ(items[i].data, expected[i].data);
        EXPECT_EQ(items[i].notes, expected[i].notes);
    }
}

inline void expect_import_stamp(const VaultItem& item, const VaultFolder& folder) {
    EXPECT_EQ(item.folder, folder);
    EXPECT_FALSE(item.favorite);
    EXPECT_EQ(item.tags, std::vector<std::string>{"Kaspersky"});
    EXPECT_EQ(item.created_at, fixed_now);
    EXPECT_EQ(item.updated_at, fixed_now);
    // Category and data are stored side by side and could disagree, so their match is checked
    // here.
    EXPECT_EQ(item_data_category(item.data), item.category);
}

}  // namespace tarvek::core::import_test

/*
 * Checks a fresh item field by field with a fixed time and predictable random bytes, then checks
 * the overload that uses the system's clock and generator by properties that hold on every run.
 */
#include "core/models/new_vault_item.h"

#include <gtest/gtest.h>

#include "core/testing/fake_random.h"

namespace tarvek::core {
namespace {

TEST(NewVaultItem, FillsTheFreshItemFields) {
    auto random = testing::FakeRandom::counting();
    const DateTime now{1'714'564'800, 250'000'000};
    const VaultItem item = new_vault_item("  Banco  ", ItemCategory::wifi, VaultFolder::custom("Casa"),
                                          LoginPayload{"u", "p", "x", std::nullopt}, now, random);
    // The bytes count up from 00, except where the version and variant bits are set: byte 6 goes
    // from 06 to 46 and byte 8 from 08 to 88.
    EXPECT_EQ(uuid_to_string(item.id), "00010203-0405-4607-8809-0a0b0c0d0e0f");
    EXPECT_EQ(item.title, "  Banco  ");
    EXPECT_EQ(item.category, ItemCategory::wifi);  // not checked against the payload
    EXPECT_EQ(item.folder, VaultFolder::custom("Casa"));
    EXPECT_FALSE(item.favorite);
    EXPECT_FALSE(item.notes.has_value());
    EXPECT_TRUE(item.tags.empty());
    EXPECT_EQ(item.data, ItemData(LoginPayload{"u", "p", "x", std::nullopt}));
    EXPECT_EQ(item.created_at, now);
    EXPECT_EQ(item.updated_at, now);
}

TEST(NewVaultItem, SystemEntryPointGivesDistinctIdsAndOneTimeStamp) {
    const VaultItem a = new_vault_item("a", ItemCategory::secure_note, {}, SecureNotePayload{"x"});
    const VaultItem b = new_vault_item("b", ItemCategory::secure_note, {}, SecureNotePayload{"y"});
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.created_at, a.updated_at);
    // The high half of byte 6 holds the UUID version.
    EXPECT_EQ(a.id.bytes[6] >> 4, 4);
}

}  // namespace
}  // namespace tarvek::core

#include "core/models/vault.h"

#include <gtest/gtest.h>

namespace tarvek::core {
namespace {

TEST(VaultFolder, CustomFolderNamedLikeABuiltInIsADifferentFolder) {
    EXPECT_NE(VaultFolder::custom("Work"), VaultFolder::builtin(FolderKind::work));
    EXPECT_EQ(VaultFolder::custom(""), VaultFolder::custom(""));
    EXPECT_NE(VaultFolder::custom("a"), VaultFolder::custom("b"));
    EXPECT_EQ(VaultFolder::builtin(FolderKind::family), VaultFolder::builtin(FolderKind::family));
}

TEST(ItemData, AlternativeIndexIsTheCategory) {
    EXPECT_EQ(item_data_category(ItemData{WifiPayload{}}), ItemCategory::wifi);
    EXPECT_EQ(item_data_category(ItemData{SecureFilePayload{}}), ItemCategory::secure_file);
    EXPECT_EQ(item_category_name(ItemCategory::personal_document), "PersonalDocument");
}

// A payload held out of line still behaves as a value: a copy is its own, and items compare by payload.
TEST(ItemData, PayloadsHeldOutOfLineAreValues) {
    VaultItem item;
    AddressPayload address;
    address.street = "Rua A";
    item.data = address;
    VaultItem copy = item;
    std::get<Boxed<AddressPayload>>(copy.data)->street = "Rua B";
    EXPECT_EQ(std::get<Boxed<AddressPayload>>(item.data)->street, "Rua A");
    EXPECT_NE(copy, item);
    copy = item;
    EXPECT_EQ(copy, item);

    VaultItem moved = std::move(copy);
    copy = item;  // a moved-from item may be assigned again
    EXPECT_EQ(moved, copy);
    EXPECT_EQ(item_data_category(moved.data), ItemCategory::address);
}

}  // namespace
}  // namespace tarvek::core

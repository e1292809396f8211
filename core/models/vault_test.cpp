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

}  // namespace
}  // namespace tarvek::core

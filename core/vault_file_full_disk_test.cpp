// Saving on a nearly full disk, a small tmpfs of the test's own: the backup costs no space, a failed save
// gives back all it took, and a save with room for one more copy of the vault goes through.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "core/atomic_file.h"
#include "core/testing/sample_vault.h"
#include "core/testing/save_test_support.h"
#include "core/testing/scratch_folder.h"
#include "core/testing/small_file_system.h"
#include "core/vault_file.h"

namespace tarvek::core {
namespace {

using testing::at;
using testing::sample_vault;

constexpr std::uint64_t page = 4096;  // tmpfs hands out whole pages

std::uint64_t pages_for(std::uint64_t bytes) { return (bytes + page - 1) / page * page; }

TEST(SaveVaultFileOnAFullDisk, TakesRoomForOneCopyAndGivesItAllBackWhenItFails) {
    testing::ScratchFolder folder;
    testing::SmallFileSystem disk(folder / "disco", 8u << 20);
    if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
    const auto path = folder / "disco" / "vault.zvault";
    const Key key = testing::key_of(0x5a);
    const std::array<std::uint8_t, vault_salt_size> salt{9};
    // Same-length names: every generation's file has the same size.
    const auto generation = [&](int n) {
        return seal_vault_with_key(sample_vault("geração " + std::to_string(n), 800), key, salt).value();
    };
    const auto opened_name = [&] { return open_vault_with_key(*load_vault_file(path), key)->name; };

    ASSERT_TRUE(save_vault_file(path, generation(0), at(1)).has_value());
    const std::uint64_t copy = pages_for(std::filesystem::file_size(path));
    ASSERT_GT(copy, 16 * page);
    // Fill the disk up to room for one more copy of the vault and one page: not two copies.
    const std::uint64_t room = copy + page;
    testing::write_text(folder / "disco" / "enchimento", std::string(disk.free_bytes() - room, 'x'));
    ASSERT_EQ(disk.free_bytes(), room);

    ASSERT_TRUE(save_vault_file(path, generation(1), at(2)).has_value()) << "the backup needs no second copy";
    EXPECT_EQ(opened_name(), "geração 1");
    ASSERT_EQ(disk.free_bytes(), page) << "the old vault lives on as the backup";

    const auto failed = save_vault_file(path, generation(2), at(3));
    ASSERT_FALSE(failed.has_value());
    EXPECT_TRUE(core_error_text(failed.error()).ends_with("(os error " + std::to_string(ENOSPC) + ")"))
        << core_error_text(failed.error());
    EXPECT_EQ(disk.free_bytes(), page) << "the failed save gave back what it took";
    EXPECT_EQ(opened_name(), "geração 1");
    EXPECT_FALSE(std::filesystem::exists(temporary_path_for(path)));

    // The oldest backup goes, freeing one copy: the next save goes through.
    ASSERT_TRUE(std::filesystem::remove(backup_path_for(path, at(2))));
    ASSERT_TRUE(save_vault_file(path, generation(3), at(4)).has_value());
    EXPECT_EQ(opened_name(), "geração 3");
}

}  // namespace
}  // namespace tarvek::core

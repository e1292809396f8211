/*
 * Runs make_app_state against real folders inside a ScratchFolder and looks at both results: the
 * state it returns and what it leaves on disk. Between them the tests cover a path with missing
 * parents, a folder that already exists and a path blocked by a file.
 */
#include "apps/desktop/backend/app_state.h"

#include <fstream>

#include <gtest/gtest.h>

#include "core/testing/scratch_folder.h"

namespace tarvek::backend {
namespace {

namespace fs = std::filesystem;

TEST(AppState, BuildsPathsInTheDataDirectoryWithEverythingAbsent) {
    core::testing::ScratchFolder dir;
    const auto state = make_app_state(dir.path() / "a" / "b");
    EXPECT_EQ(state->vault_path, dir.path() / "a" / "b" / "vault.zvault");
    EXPECT_EQ(state->biometric_slot_path, dir.path() / "a" / "b" / "biometric_slot.json");
    EXPECT_EQ(state->server_port, 48520);
    EXPECT_FALSE(state->vault_key.lock()->has_value());
    EXPECT_FALSE(state->vault_salt.lock()->has_value());
    EXPECT_FALSE(state->unlocked_vault.lock()->has_value());
    EXPECT_FALSE(state->connect_session.lock()->has_value());
    // Only the folder is created; the vault file must not appear until something saves to it.
    EXPECT_FALSE(fs::exists(state->vault_path));
}

TEST(AppState, CreatesMissingFoldersPrivate) {
    core::testing::ScratchFolder dir;
    const auto data = dir.path() / "share" / "tarvek" / "passwords";
    make_app_state(data);
    for (const auto& folder : {dir.path() / "share", dir.path() / "share" / "tarvek", data}) {
        ASSERT_TRUE(fs::is_directory(folder)) << folder;
        // The mask drops all but the permission bits, and owner_all is 0700, so a single group or
        // other bit on a created parent fails the test.
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
    }
}

TEST(AppState, ExistingFolderOrAFileInItsPlaceIsNoError) {
    core::testing::ScratchFolder dir;
    make_app_state(dir.path());
    const auto blocked = dir.path() / "blocked";
    // The unnamed stream closes at the end of this statement, so the file is in place before
    // make_app_state runs.
    std::ofstream(blocked) << "a file where the folder should be";
    const auto state = make_app_state(blocked);
    EXPECT_EQ(state->vault_path, blocked / "vault.zvault");
    EXPECT_TRUE(fs::is_regular_file(blocked));
}

}  // namespace
}  // namespace tarvek::backend

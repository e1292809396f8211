/*
 * Runs make_data_directory_private on real folders, links and files made in a scratch directory,
 * and compares its answer with the mode bits left on disk. The answer has two layers: an error
 * means refusal, while a success holds an optional notice, set when the permissions were changed.
 * A refusal must leave the disk as it was, so those tests read the mode again after the call. The
 * user id expected as owner is a parameter, which lets the ownership case run without root.
 */
#include "apps/desktop/main/private_data_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "core/testing/case_name.h"
#include "core/testing/scratch_folder.h"

namespace tarvek::app {
namespace {

using core::testing::ScratchFolder;

// Reads the entry itself, not what a link points to, and keeps the setuid, setgid and sticky bits,
// so 01777 and 0777 compare as different.
unsigned mode_of(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

struct ModeCase {
    const char* name;
    unsigned mode;
    bool notice;
};

class PrivateDataDirectoryMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(PrivateDataDirectoryMode, EndsAtSevenHundredAndSaysWhenItChangedIt) {
    ScratchFolder scratch;
    const auto folder = scratch / "passwords";
    std::filesystem::create_directory(folder);
    // Set by chmod because a mode given at creation is cut by the umask.
    ASSERT_EQ(::chmod(folder.c_str(), GetParam().mode), 0);

    const auto checked = make_data_directory_private(folder, ::geteuid());
    ASSERT_TRUE(checked.has_value()) << checked.error();
    EXPECT_EQ(checked->has_value(), GetParam().notice);
    if (GetParam().notice) {
        EXPECT_NE((*checked)->find(folder.string()), std::string::npos);
    }
    EXPECT_EQ(mode_of(folder), 0700u);
}

// Any mode but exactly 0700 counts as a change: 0500 is already closed to others, yet it must gain
// the owner's write bit.
const ModeCase mode_cases[] = {
    {"already_private", 0700, false},
    {"open_to_everyone", 0777, true},
    {"group_readable", 0750, true},
    {"sticky_and_open", 01777, true},
    {"owner_cannot_write", 0500, true},
};

INSTANTIATE_TEST_SUITE_P(All, PrivateDataDirectoryMode, ::testing::ValuesIn(mode_cases),
                         core::testing::case_name);

TEST(PrivateDataDirectory, AnotherUsersFolderIsRefusedAndLeftAsItIs) {
    ScratchFolder scratch;
    const auto folder = scratch / "passwords";
    std::filesystem::create_directory(folder);
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);

    // The folder belongs to the user running the test, so asking for the next id makes it someone
    // else's.
    const auto checked = make_data_directory_private(folder, ::geteuid() + 1);
    ASSERT_FALSE(checked.has_value());
    EXPECT_EQ(checked.error(), "O diretório de dados do aplicativo pertence a outro usuário: " + folder.string());
    EXPECT_EQ(mode_of(folder), 0777u);
}

TEST(PrivateDataDirectory, SymbolicLinkIsRefusedAndItsTargetLeftAlone) {
    ScratchFolder scratch;
    const auto target = scratch / "elsewhere";
    std::filesystem::create_directory(target);
    ASSERT_EQ(::chmod(target.c_str(), 0755), 0);
    const auto folder = scratch / "passwords";
    std::filesystem::create_directory_symlink(target, folder);

    const auto checked = make_data_directory_private(folder, ::geteuid());
    ASSERT_FALSE(checked.has_value());
    EXPECT_EQ(checked.error(), "O diretório de dados do aplicativo é um link simbólico: " + folder.string());
    // chmod follows links, so a new mode here would show that the call had gone through the link.
    EXPECT_EQ(mode_of(target), 0755u);
}

TEST(PrivateDataDirectory, MissingFolderOrFileInItsPlaceIsLeftToTheCommands) {
    ScratchFolder scratch;
    const auto missing = make_data_directory_private(scratch / "missing", ::geteuid());
    ASSERT_TRUE(missing.has_value());
    EXPECT_FALSE(missing->has_value());

    const auto file = scratch / "passwords";
    std::ofstream(file) << "not a folder";
    ::chmod(file.c_str(), 0644);
    const auto in_place = make_data_directory_private(file, ::geteuid());
    ASSERT_TRUE(in_place.has_value());
    EXPECT_FALSE(in_place->has_value());
    EXPECT_EQ(mode_of(file), 0644u);
}

}  // namespace
}  // namespace tarvek::app

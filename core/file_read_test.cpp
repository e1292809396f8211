/*
 * Checks the file readers against real files: contents from empty to 300,000 bytes, a /proc file
 * whose announced size is wrong, paths that cannot be read, and a name replaced in the middle of a
 * reading. The callback of read_file is used both to record what it is given and to change the
 * folder at a known moment.
 */
#include "core/file_read.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <filesystem>
#include <iterator>
#include <string_view>
#include <vector>

#include "core/testing/scratch_folder.h"

namespace tarvek::core {
namespace {

// An empty file's bytes, a short one's and those of one read in many parts.
std::vector<std::string> sample_contents() {
    std::string large(300'000, '\0');
    // The pattern repeats only every 256 bytes and includes zero bytes, so most lost or shifted
    // parts, and any stop at a zero, show up in the comparison.
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 + 1);
    return {std::string(), std::string("{\n  \"version\": 1\n}"), large};
}

TEST(ReadWholeFile, ReadsEveryByte) {
    const testing::ScratchFolder folder;
    for (const std::string& content : sample_contents()) {
        testing::write_text(folder / "file", content);
        const auto read = read_whole_file(folder / "file");
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, content);
    }
}

TEST(ReadWholeFile, ReadsPastTheSizeTheFileAnnounced) {
    // Files under /proc announce a size of 0 and still have content.
    std::ifstream in("/proc/self/mountinfo", std::ios::binary);
    const std::string expected{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(expected.empty());
    const auto read = read_whole_file("/proc/self/mountinfo");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->size(), expected.size());
}

TEST(ReadWholeFile, FailsWithTheSystemError) {
    const testing::ScratchFolder folder;
    const auto missing = read_whole_file(folder / "missing");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().kind, CoreErrorKind::io);
    EXPECT_EQ(missing.error().io.os_code, ENOENT);
    // A folder can be opened read-only, so the failure comes from the later read() as EISDIR and
    // not from open().
    const auto directory = read_whole_file(folder.path());
    ASSERT_FALSE(directory.has_value());
    EXPECT_EQ(directory.error().io.os_code, EISDIR);
}

TEST(ReadFile, HandsOverTheFirstBytesBeforeTheRest) {
    const testing::ScratchFolder folder;
    for (const std::string& content : sample_contents()) {
        testing::write_text(folder / "file", content);
        std::vector<std::string> starts;
        const auto read = read_file(folder / "file", 4096, [&starts](std::string_view start) { starts.emplace_back(start); });
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->text, content);
        // The callback runs exactly once even for the empty file, where it receives an empty view.
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0], content.substr(0, 4096));
    }
}

// The identity is that of the file the bytes came from, even when the name leads elsewhere by the time
// the reading ends.
TEST(ReadFile, GivesTheIdentityOfTheFileItRead) {
    const testing::ScratchFolder folder;
    testing::write_text(folder / "file", std::string(10'000, 'a'));
    testing::write_text(folder / "other", "b");
    struct stat before {};
    ASSERT_EQ(::stat((folder / "file").c_str(), &before), 0);
    const auto read = read_file(folder / "file", 16, [&folder](std::string_view) {
        // Runs after the first 16 bytes are read. The open descriptor keeps the replaced file's
        // content readable, so the remaining bytes still come from it.
        std::filesystem::rename(folder / "other", folder / "file");
    });
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->text, std::string(10'000, 'a'));
    // Being replaced changes neither the size nor the modification time of the old file, so its
    // identity still matches.
    EXPECT_EQ(read->identity, identity_of(before));
    struct stat now {};
    ASSERT_EQ(::stat((folder / "file").c_str(), &now), 0);
    // Proves that the name really leads to another file now; otherwise the checks above would show
    // nothing.
    EXPECT_NE(now.st_ino, before.st_ino);
}

}  // namespace
}  // namespace tarvek::core

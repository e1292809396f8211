#include "core/file_read.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "core/testing/scratch_folder.h"

namespace tarvek::core {
namespace {

TEST(ReadWholeFile, ReadsEveryByte) {
    const testing::ScratchFolder folder;
    std::string large(300'000, '\0');
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 + 1);
    for (const std::string& content : {std::string(), std::string("{\n  \"version\": 1\n}"), large}) {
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
    const auto directory = read_whole_file(folder.path());
    ASSERT_FALSE(directory.has_value());
    EXPECT_EQ(directory.error().io.os_code, EISDIR);
}

}  // namespace
}  // namespace tarvek::core

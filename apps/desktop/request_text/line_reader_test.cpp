/*
 * Runs the splitter over a table of small inputs with a limit of 8, then reads a pipe through
 * read_lines with a line larger than one read. Both compare what reaches the sink with the
 * expected lines, so the places where reads cut the input must not show in the result.
 */
#include "apps/desktop/request_text/line_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/testing/case_name.h"

namespace tarvek::request_text {
namespace {

// Each line as text, or "<too long>".
std::vector<std::string> split(std::string_view input, std::size_t limit, std::size_t read_size) {
    std::vector<std::string> out;
    LineSplitter splitter(limit);
    const LineSink sink = [&out](InputLine line) {
        out.push_back(line.kind == InputLine::Kind::request ? std::string(line.text.view()) : "<too long>");
    };
    for (std::size_t at = 0; at < input.size(); at += read_size) splitter.feed(input.substr(at, read_size), sink);
    splitter.finish(sink);
    return out;
}

struct Case {
    const char* name;
    std::string_view input;
    std::vector<std::string> lines;
};

class Lines : public ::testing::TestWithParam<Case> {};

TEST_P(Lines, ComeOutAlikeWhateverTheReadSize) {
    // Reads of 1 byte make every non-empty line gather in the pending buffer; a read of 1000
    // covers each input whole, so lines ended by a line feed take the direct path.
    for (const std::size_t read_size : {std::size_t{1}, std::size_t{3}, std::size_t{1000}})
        EXPECT_EQ(split(GetParam().input, 8, read_size), GetParam().lines) << "reads of " << read_size;
}

const Case cases[] = {
    {"Plain", "a\nbb\n", {"a", "bb"}},
    {"EmptyLines", "\n\n", {"", ""}},
    {"CarriageReturnDropped", "a\r\nb\r\n", {"a", "b"}},
    {"LastLineWithoutEnd", "a\nlast", {"a", "last"}},
    {"AtTheLimit", "12345678\n", {"12345678"}},
    {"AtTheLimitWithCarriageReturn", "12345678\r\n", {"12345678"}},
    {"OverTheLimitThenGoesOn", "123456789\nok\n", {"<too long>", "ok"}},
    {"OverTheLimitWithoutEnd", "a\n1234567890123", {"a", "<too long>"}},
    {"NothingAtAll", "", {}},
};

INSTANTIATE_TEST_SUITE_P(All, Lines, ::testing::ValuesIn(cases),
                         core::testing::case_name);

TEST(ReadLines, ReadsAFileDescriptorToItsEnd) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string input = "one\n" + std::string(3'000'000, 'x') + "\ntwo";
    ASSERT_EQ(::write(fds[1], input.data(), 4), 4);  // the rest after the reader has started
    std::vector<std::string> lines;
    // A pipe holds far less than 3,000,000 bytes by default, so this write blocks until read_lines
    // empties it and needs its own thread. Closing the write end lets the reader see the end.
    std::thread writer([&] {
        (void)!::write(fds[1], input.data() + 4, input.size() - 4);
        ::close(fds[1]);
    });
    // The limit of 4,000,000 leaves room for the long line, which takes at least three reads of at
    // most 1,048,576 bytes.
    read_lines(fds[0], 4'000'000, [&lines](InputLine line) { lines.emplace_back(line.text.view()); });
    writer.join();
    ::close(fds[0]);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "one");
    EXPECT_EQ(lines[1].size(), 3'000'000u);
    EXPECT_EQ(lines[2], "two");
}

}  // namespace
}  // namespace tarvek::request_text

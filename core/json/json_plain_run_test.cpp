#include "core/json/json_plain_run.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvek::core {
namespace {

// Every byte value at every place of two blocks (and past them): the run ends exactly at the first byte
// that needs care.
TEST(JsonPlainRun, StopsAtTheFirstByteThatNeedsCareWhereverItSits) {
    for (int value = 0; value < 256; ++value) {
        const auto byte = static_cast<unsigned char>(value);
        for (std::size_t at = 0; at < 37; ++at) {
            std::string text(40, 'a');
            text[at] = static_cast<char>(byte);
            const std::size_t expected = json_string_byte_needs_care(byte) ? at : text.size();
            ASSERT_EQ(json_plain_run(text), expected) << "byte " << value << " at " << at;
        }
    }
}

TEST(JsonPlainRun, ShortAndEmptyTexts) {
    EXPECT_EQ(json_plain_run(""), 0u);
    EXPECT_EQ(json_plain_run("abc"), 3u);
    EXPECT_EQ(json_plain_run("\"abc"), 0u);
    EXPECT_EQ(json_plain_run("abcdefgh"), 8u);
    EXPECT_EQ(json_plain_run("abcdefg\x7f"), 8u);  // DEL is written as it is
    EXPECT_EQ(json_plain_run("~~~~~~~~ "), 9u);
}

}  // namespace
}  // namespace tarvek::core

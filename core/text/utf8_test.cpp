#include "core/text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvek::core {
namespace {

TEST(DropByteOrderMark, DropsOneLeadingMarkOnly) {
    EXPECT_EQ(drop_byte_order_mark("\xEF\xBB\xBFname"), "name");
    EXPECT_EQ(drop_byte_order_mark("\xEF\xBB\xBF\xEF\xBB\xBFx"), "\xEF\xBB\xBFx");
    EXPECT_EQ(drop_byte_order_mark("a\xEF\xBB\xBF"), "a\xEF\xBB\xBF");
    EXPECT_EQ(drop_byte_order_mark("\xEF\xBB"), "\xEF\xBB");
    EXPECT_EQ(drop_byte_order_mark(""), "");
}

// Validity decided code point by code point, the rule the faster check must keep.
bool valid_by_decoding(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        if (!decode_utf8_at(text, pos)) return false;
    }
    return true;
}

// ASCII runs are checked a block at a time and short tails byte by byte: a sequence anywhere among them
// is judged as decoding alone judges it.
TEST(IsValidUtf8, JudgesEachSequenceAtEveryOffsetAmongAscii) {
    const std::string_view sequences[] = {
        "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xC3", "\xE2\x82", "\xFF", "\x80",
        "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC3\x28", "",
    };
    for (const std::string_view sequence : sequences) {
        for (std::size_t before = 0; before < 34; ++before) {
            for (const std::size_t after : {0, 1, 7, 9, 15, 17}) {
                const std::string text = std::string(before, 'a') + std::string(sequence) + std::string(after, 'z');
                EXPECT_EQ(is_valid_utf8(text), valid_by_decoding(text)) << before << "+" << after;
            }
        }
    }
}

}  // namespace
}  // namespace tarvek::core

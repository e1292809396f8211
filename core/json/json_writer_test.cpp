/*
 * Checks the JSON writer's output, its read-back and the room it leaves in a std::string. One
 * table of cases drives three parameterized tests: the exact bytes written, a round trip through
 * JsonScanner, and the spare capacity left behind existing text. Separate tests cover a long mixed
 * text that forces repeated growth, reserve_json_room on its own, and the two ends of the unsigned
 * range.
 */
#include "core/json/json_writer.h"

#include <gtest/gtest.h>

#include "core/json/json_scanner.h"
#include "core/testing/case_name.h"

namespace tarvek::core {
namespace {

// `written` is the whole expected output, both quotes included.
struct EscapeCase {
    std::string_view name;
    std::string_view text;
    std::string_view written;
};

class AppendJsonString : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(AppendJsonString, EscapesOnlyWhatJsonRequires) {
    std::string out;
    append_json_string(out, GetParam().text);
    EXPECT_EQ(out, GetParam().written);
}

// The text read back is not compared with the input, because invalid bytes return as U+FFFD.
// Writing it a second time must give the same bytes instead: "a\xffz" becomes a, U+FFFD, z, and
// stays so.
TEST_P(AppendJsonString, ReadsBackAsValidUtf8) {
    std::string out;
    append_json_string(out, GetParam().text);
    JsonScanner scanner(out);
    std::string back;
    ASSERT_TRUE(scanner.read_string(back));
    std::string again;
    append_json_string(again, back);
    EXPECT_EQ(again, out);
}

// Each byte of a malformed sequence gets its own U+FFFD, so the two bytes of a cut-off sequence
// give two and the three of an encoded surrogate give three. The NUL case passes its length, since
// a view built from the bare literal would end at the NUL and be empty.
const EscapeCase escape_cases[] = {
    {"Plain", "abc", "\"abc\""},
    {"Empty", "", "\"\""},
    {"Quote", "a\"b", "\"a\\\"b\""},
    {"Backslash", "a\\b", "\"a\\\\b\""},
    {"ShortEscapes", "\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\""},
    {"U0001", "\x01", "\"\\u0001\""},
    {"Nul", std::string_view("\0", 1), "\"\\u0000\""},
    {"U001F", "\x1f", "\"\\u001f\""},
    {"VerticalTab", "\x0b", "\"\\u000b\""},
    {"Delete", "\x7f", "\"\x7f\""},
    {"SolidusUnescaped", "a/b", "\"a/b\""},
    {"NonAsciiUnescaped", "ação €😀", "\"ação €😀\""},
    {"LineSeparatorUnescaped", "\u2028", "\"\u2028\""},
    {"InvalidByte", "a\xffz", "\"a\uFFFDz\""},
    {"TruncatedSequence", "a\xe2\x82", "\"a\uFFFD\uFFFD\""},
    {"EncodedSurrogate", "\xed\xa0\x80", "\"\uFFFD\uFFFD\uFFFD\""},
    // Longer texts, where a block of bytes is looked at at once.
    {"LongPlain", "abcdefghijklmnopqrstuvwxyz0123456789", "\"abcdefghijklmnopqrstuvwxyz0123456789\""},
    {"QuoteInSecondWord", "abcdefghij\"klmnop", "\"abcdefghij\\\"klmnop\""},
    {"BackslashLastOfAWord", "abcdefg\\hijklmnop", "\"abcdefg\\\\hijklmnop\""},
    {"ControlInTheTail", "abcdefghijklmnopq\x1f", "\"abcdefghijklmnopq\\u001f\""},
    {"SpaceAndTildeAreNoEscapes", "        ~~~~~~~~ !#$%&'()", "\"        ~~~~~~~~ !#$%&'()\""},
    {"NonAsciiAfterAWord", "senhaSenhaação", "\"senhaSenhaação\""},
    {"InvalidByteInSecondWord", "abcdefghi\x80jklmnop", "\"abcdefghi\uFFFDjklmnop\""},
};

INSTANTIATE_TEST_SUITE_P(All, AppendJsonString, ::testing::ValuesIn(escape_cases),
                         core::testing::case_name);

TEST_P(AppendJsonString, LeavesTheSpareRoomWhateverTheBufferHeldBefore) {
    // Short pieces written after a string must never make the buffer grow (and free an unwiped copy).
    for (const std::size_t before : {std::size_t{0}, std::size_t{15}, std::size_t{1000}, std::size_t{5000}}) {
        // The filler changes how much capacity is there at the start, so the room must come from
        // the call and not from a lucky allocation.
        std::string out(before, 'x');
        append_json_string(out, GetParam().text);
        EXPECT_GE(out.capacity() - out.size(), json_spare_room) << before;
        EXPECT_EQ(std::string_view(out).substr(before), GetParam().written) << before;
    }
}

TEST(AppendJsonString, LongTextsWithEscapesGrowTheBufferAndReadBack) {
    // Every escape widens the output: a text of only escapes is six times its length.
    std::string text;
    // The three kinds of byte take turns: \x01 is written as six bytes, 'a' as one and \xff as the
    // three of U+FFFD. The 3000 bytes therefore become 10,000, far past the room reserved at the
    // start.
    for (int i = 0; i < 3000; ++i) text += (i % 3 == 0) ? '\x01' : (i % 3 == 1) ? 'a' : '\xff';
    // The offsets move the escapes to other places within a block of bytes scanned at once.
    for (const std::size_t offset : {0, 1, 7, 15}) {
        const std::string shifted = std::string(offset, 'b') + text + "\"tail\"";
        std::string out = "[";
        append_json_string(out, shifted);
        EXPECT_GE(out.capacity() - out.size(), json_spare_room);
        // Skips the '[' that stood in the buffer first, so the scanner starts at the opening
        // quote.
        JsonScanner scanner(std::string_view(out).substr(1));
        std::string back;
        ASSERT_TRUE(scanner.read_string(back));
        std::string expected;
        for (const char c : shifted) expected += c == '\xff' ? std::string("\uFFFD") : std::string(1, c);
        EXPECT_EQ(back, expected);
    }
}

TEST(ReserveJsonRoom, KeepsTheTextAndAddsTheSpareRoom) {
    std::string out = "{\"a\":";
    reserve_json_room(out, 100'000);
    EXPECT_EQ(out, "{\"a\":");
    EXPECT_GE(out.capacity(), out.size() + 100'000 + json_spare_room);
    // The second request needs 5 + 100 + 1024 bytes, well below the capacity already there, so an
    // unchanged pointer shows that nothing was reallocated.
    const auto* data = out.data();
    reserve_json_room(out, 100);  // already room: the buffer stays
    EXPECT_EQ(out.data(), data);
}

TEST(AppendJsonUnsigned, WritesPlainDecimal) {
    std::string out;
    append_json_unsigned(out, 0);
    out += ',';
    // The largest 64-bit value, 20 digits long, must still fit the writer's local buffer.
    append_json_unsigned(out, 18446744073709551615u);
    EXPECT_EQ(out, "0,18446744073709551615");
}

}  // namespace
}  // namespace tarvek::core

#include "core/text/unicode.h"

#include <gtest/gtest.h>

#include "core/text/utf8.h"

namespace tarvek::core {
namespace {

TEST(TrimWhiteSpace, RemovesUnicodeWhiteSpaceAtBothEnds) {
    EXPECT_EQ(trim_white_space("  abc \t\n"), "abc");
    EXPECT_EQ(trim_white_space("\u00a0\u2003x y\u3000"), "x y");  // no-break, em and ideographic spaces
    EXPECT_EQ(trim_white_space(" \u200b "), "\u200b");            // zero width space is not White_Space
    EXPECT_EQ(trim_white_space(""), "");
    EXPECT_EQ(trim_white_space(" \u0085 "), "");
    // Only one end to trim, or an end that is not ASCII: the quick look at both ends must not stop there.
    EXPECT_EQ(trim_white_space("a "), "a");
    EXPECT_EQ(trim_white_space("\na"), "a");
    EXPECT_EQ(trim_white_space("a\u00a0"), "a");
    EXPECT_EQ(trim_white_space("\u2003a"), "a");
    EXPECT_EQ(trim_white_space("é"), "é");
    EXPECT_EQ(trim_white_space("x"), "x");
}

TEST(CaseMapping, UsesFullMappingsIndependentOfLocale) {
    EXPECT_EQ(to_upper_full("straße"), "STRASSE");
    EXPECT_EQ(to_lower_full("ÁÉÎ"), "áéî");
    EXPECT_EQ(to_lower_full("I"), "i");  // root locale: no Turkish dotless i
    EXPECT_EQ(ascii_upper("aé"), "Aé");
    EXPECT_EQ(ascii_lower("AÉ"), "aÉ");
}

// ASCII letters are folded eight bytes at a time: every byte value at every place of a word and of the
// tail folds as the byte rule folds it, and nothing else changes.
TEST(AsciiCaseMapping, FoldsEveryByteAtEveryPlace) {
    const auto rule = [](char c, char first, char last) { return c >= first && c <= last ? static_cast<char>(c ^ 0x20) : c; };
    for (unsigned value = 0; value < 256; ++value) {
        for (std::size_t place = 0; place < 19; ++place) {
            std::string text(19, '.');
            text[place] = static_cast<char>(value);
            std::string upper = text, lower = text;
            upper[place] = rule(text[place], 'a', 'z');
            lower[place] = rule(text[place], 'A', 'Z');
            EXPECT_EQ(ascii_upper(text), upper) << value << "@" << place;
            EXPECT_EQ(ascii_lower(text), lower) << value << "@" << place;
        }
    }
}

TEST(Utf8, RefusesInvalidSequences) {
    EXPECT_TRUE(is_valid_utf8("aé€😀"));
    for (std::string_view bad : {"\xc0\xaf", "\xed\xa0\x80", "\xe2\x82", "\xff", "\xf4\x90\x80\x80"}) {
        EXPECT_FALSE(is_valid_utf8(bad)) << bad;
    }
    EXPECT_EQ(sanitize_utf8("a\xffz"), "a\uFFFDz");
}

// Every invalid byte becomes U+FFFD, three bytes in place of one, and the text never outgrows the
// buffer it was first given (a grown one would leave the first behind, unwiped).
TEST(Utf8, SanitizedTextIsBuiltInOneBufferOfItsSize) {
    struct Case {
        std::string text;
        std::string sanitized;
    };
    const std::string secret(64, 'a');
    const Case cases[] = {
        {secret + std::string(300, '\xff'), secret + [] {
             std::string marks;
             for (int i = 0; i < 300; ++i) marks += "\uFFFD";
             return marks;
         }()},
        {secret + "\xe2\x82" + secret, secret + "\uFFFD\uFFFD" + secret},
        {secret + "\xc3\xa9\xed\xa0\x80", secret + "\xc3\xa9\uFFFD\uFFFD\uFFFD"},
        {secret, secret},
    };
    for (const auto& c : cases) {
        const std::string out = sanitize_utf8(c.text);
        EXPECT_EQ(out, c.sanitized);
        EXPECT_EQ(out.capacity(), out.size());
    }
}

TEST(AsciiWhiteSpace, IsTheWhiteSpacePropertyOverAscii) {
    for (unsigned c = 0; c < 0x80; ++c) EXPECT_EQ(is_ascii_white_space(static_cast<unsigned char>(c)), is_white_space(c)) << c;
}

TEST(AsciiCaseMapping, MatchesTheFullMappingsOfMixedText) {
    // ASCII text takes the short road; text with one non-ASCII letter the case map.
    EXPECT_EQ(to_upper_full("secret=abc xyz"), "SECRET=ABC XYZ");
    EXPECT_EQ(to_lower_full("Website URL"), "website url");
    EXPECT_EQ(to_upper_full("straße"), "STRASSE");
    EXPECT_EQ(trim_white_space("\t ab c \r\n"), "ab c");
    EXPECT_EQ(trim_white_space("\xC2\xA0 ab \xE2\x80\x83"), "ab");
}

}  // namespace
}  // namespace tarvek::core

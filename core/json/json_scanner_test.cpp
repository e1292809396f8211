/*
 * Checks the scanner from outside, mostly through tables of cases run as parameterized tests.
 * Syntax cases go through `scan`, which skips one value and then demands the end of the text, and
 * they compare the whole error text, position included. String and number cases call the readers
 * directly and compare what was decoded. The remaining tests cover nesting, fixed arrays, very
 * long strings and the search for plain bytes, where block boundaries matter.
 */
#include "core/json/json_scanner.h"

#include <gtest/gtest.h>

#include <string>

#include "core/testing/case_name.h"

namespace tarvek::core {
namespace {

// Scans one whole JSON text; returns "" when it is well-formed, else the error's display text.
std::string scan(std::string_view text) {
    JsonScanner scanner(text);
    if (auto st = scanner.skip_value(); !st) return json_error_text(st.error());
    if (auto st = scanner.finish(); !st) return json_error_text(st.error());
    return "";
}

// `name` becomes part of the test's name through `case_name`; GoogleTest accepts only unique names
// of letters, digits and underscores.
struct SyntaxCase {
    std::string_view name;
    std::string_view text;
    std::string_view error;  // empty: accepted
};

class JsonSyntax : public ::testing::TestWithParam<SyntaxCase> {};

TEST_P(JsonSyntax, AcceptsOrRefusesAtThePosition) { EXPECT_EQ(scan(GetParam().text), GetParam().error); }

const SyntaxCase syntax_cases[] = {
    {"Empty", "", "EOF while parsing a value at line 1 column 0"},
    {"OnlySpaces", "  \n ", "EOF while parsing a value at line 2 column 1"},
    {"Bom", "\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
    {"Object", " {\"a\" : [1, -2.5e3, true, false, null, \"x\"]}\r\n", ""},
    {"TrailingCharacters", "{}x", "trailing characters at line 1 column 3"},
    {"SecondValue", "{} {}", "trailing characters at line 1 column 4"},
    {"TrailingCommaInObject", "{\"a\":1,}", "trailing comma at line 1 column 8"},
    {"TrailingCommaInArray", "[1,\n2,\n]", "trailing comma at line 3 column 1"},
    {"MissingColon", "{\"a\" 1}", "expected `:` at line 1 column 6"},
    {"MissingComma", "[1 2]", "expected `,` or `]` at line 1 column 4"},
    {"MissingCommaInObject", "{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
    {"KeyNotString", "{a:1}", "key must be a string at line 1 column 2"},
    {"UnclosedObject", "{\"a\":1", "EOF while parsing an object at line 1 column 6"},
    {"UnclosedArray", "[1,2", "EOF while parsing a list at line 1 column 4"},
    {"UnclosedString", "\"abc", "EOF while parsing a string at line 1 column 4"},
    {"SingleQuotes", "'a'", "expected value at line 1 column 1"},
    {"LeadingPlus", "+1", "expected value at line 1 column 1"},
    {"LeadingZero", "01", "invalid number at line 1 column 2"},
    {"BareMinus", "-", "EOF while parsing a value at line 1 column 1"},
    {"MinusLetter", "-a", "invalid number at line 1 column 2"},
    {"FractionWithoutDigits", "1.e5", "invalid number at line 1 column 3"},
    {"ExponentWithoutDigits", "1e+", "EOF while parsing a value at line 1 column 3"},
    {"HugeExponent", "1e400", "number out of range at line 1 column 5"},
    {"TinyExponent", "1e-400", ""},
    {"BadLiteral", "nul", "EOF while parsing a value at line 1 column 3"},
    {"MisspelledLiteral", "trUe", "invalid literal at line 1 column 3"},
    {"Nan", "NaN", "expected value at line 1 column 1"},
    {"RawControlCharacter", "\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
    {"BadEscape", "\"\\x\"", "invalid escape at line 1 column 3"},
    {"BadHexEscape", "\"\\u12g4\"", "invalid escape at line 1 column 6"},
    {"LoneHighSurrogate", "\"\\ud800\"", "unpaired surrogate in unicode escape at line 1 column 7"},
    {"HighThenText", "\"\\ud800x\"", "unpaired surrogate in unicode escape at line 1 column 7"},
    {"HighThenHigh", "\"\\ud800\\ud800\"", "unpaired surrogate in unicode escape at line 1 column 13"},
    {"LoneLowSurrogate", "\"\\udc00\"", "unpaired surrogate in unicode escape at line 1 column 7"},
    {"SurrogatePair", "\"\\ud83d\\ude00\"", ""},
    {"InvalidUtf8", "\"a\xff\"", "invalid UTF-8 in string at line 1 column 3"},
    {"OverlongUtf8", "\"\xc0\xaf\"", "invalid UTF-8 in string at line 1 column 2"},
    {"EncodedSurrogate", "\"\xed\xa0\x80\"", "invalid UTF-8 in string at line 1 column 2"},
    {"ValidUtf8", "\"é€😀\"", ""},
    {"Utf8OutsideString", "[\xc3\xa9]", "expected value at line 1 column 2"},
    {"ColumnCountsBytesAfterLineFeed", "[\n  1,\n  x]", "expected value at line 3 column 3"},
};

INSTANTIATE_TEST_SUITE_P(All, JsonSyntax, ::testing::ValuesIn(syntax_cases),
                         core::testing::case_name);

std::string nested_arrays(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// Objects and arrays share the limit. The prefix `{"a":` takes 5 bytes and one level, so 126
// arrays still fit inside it, and with 127 the last opening bracket is refused at column 5 + 127 =
// 132.
TEST(JsonScanner, NestsUpTo127Levels) {
    EXPECT_EQ(scan(nested_arrays(127)), "");
    EXPECT_EQ(scan(nested_arrays(128)), "recursion limit exceeded at line 1 column 128");
    EXPECT_EQ(scan("{\"a\":" + nested_arrays(126) + "}"), "");
    EXPECT_EQ(scan("{\"a\":" + nested_arrays(127) + "}"), "recursion limit exceeded at line 1 column 132");
}

struct StringCase {
    std::string_view name;
    std::string_view text;
    std::string_view value;
};

class JsonStrings : public ::testing::TestWithParam<StringCase> {};

TEST_P(JsonStrings, Unescapes) {
    JsonScanner scanner(GetParam().text);
    std::string out;
    ASSERT_TRUE(scanner.read_string(out));
    EXPECT_EQ(out, GetParam().value);
}

// Runs the same table through both paths of `read_string_view`: `Plain` and `Empty` are viewed in
// the text, and the cases with escapes or non-ASCII bytes go through `scratch`. Nothing remaining
// means that the closing quote was consumed on either path.
TEST_P(JsonStrings, ViewsTheSameValue) {
    JsonScanner scanner(GetParam().text);
    std::string scratch;
    std::string_view view;
    ASSERT_TRUE(scanner.read_string_view(scratch, view));
    EXPECT_EQ(view, GetParam().value);
    EXPECT_EQ(scanner.remaining(), 0u);
}

// `NulEscape` gives its length explicitly, because a string_view made from a plain literal ends at
// the first NUL and would hold just "a".
const StringCase string_cases[] = {
    {"Plain", "\"abc\"", "abc"},
    {"Empty", "\"\"", ""},
    {"ShortEscapes", "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", "\"\\/\b\f\n\r\t"},
    {"UnicodeEscape", "\"\\u00e9\\u00C9\"", "éÉ"},
    {"NulEscape", "\"a\\u0000b\"", std::string_view("a\0b", 3)},
    {"SurrogatePair", "\"\\ud83d\\ude00\"", "😀"},
    {"RawUtf8", "\"ação\"", "ação"},
};

INSTANTIATE_TEST_SUITE_P(All, JsonStrings, ::testing::ValuesIn(string_cases),
                         core::testing::case_name);

// Runs of megabytes, as a vault file's Base64 holds, around escapes and raw UTF-8.
TEST(JsonScanner, ReadsStringsOfManyMegabytes) {
    // The odd length puts the escape and the ç inside a block, not at its start, for any even
    // block size.
    const std::string run(5 * 1024 * 1024 + 3, 'Q');
    const std::string text = "\"" + run + "\\n" + run + "ç\"";
    JsonScanner scanner(text);
    // Starts non-empty to show that `read_string` replaces the old contents instead of appending
    // to them.
    std::string out = "left over";
    ASSERT_TRUE(scanner.read_string(out));
    EXPECT_EQ(out, run + "\n" + run + "ç");
    EXPECT_EQ(scanner.remaining(), 0u);
}

// A view is no way around the string's checks: the same error, at the same place.
TEST(JsonScanner, StringViewFailsAsTheReadingDoes) {
    // The literals are split after `\x01` and `\xff` because a hex escape takes every hex digit
    // that follows, and the b would become part of it.
    for (const std::string_view text : {"\"abc", "  \"ab\\", "\"a\x01" "b\"", "\"a\xff" "b\"", "\"\\q\"", "x", "", " \"\\u12\""}) {
        // Each reading gets a scanner of its own, since a failed call moves the cursor and would
        // shift the second error.
        JsonScanner read(text), viewed(text);
        std::string out, scratch;
        std::string_view view;
        const auto a = read.read_string(out);
        const auto b = viewed.read_string_view(scratch, view);
        ASSERT_FALSE(a) << text;
        ASSERT_FALSE(b) << text;
        EXPECT_EQ(json_error_text(b.error()), json_error_text(a.error())) << text;
    }
}

struct NumberCase {
    std::string_view name;
    std::string_view text;
    JsonNumber::Kind kind;
    std::string_view described;
};

class JsonNumbers : public ::testing::TestWithParam<NumberCase> {};

// The description is compared as well as the kind, so a wrong value of the right kind also fails.
TEST_P(JsonNumbers, ClassifiesLikeTheReaders) {
    JsonScanner scanner(GetParam().text);
    auto number = scanner.read_number();
    ASSERT_TRUE(number) << json_error_text(number.error());
    EXPECT_EQ(number->kind, GetParam().kind);
    EXPECT_EQ(describe_json_number(*number), GetParam().described);
}

using Kind = JsonNumber::Kind;
// The cases sit on both sides of each limit. 18446744073709551615 is 2^64 - 1, the largest
// unsigned integer, and one more becomes a double. -9223372036854775809 is one below the int64
// range; the nearest double is -2^63, hence the last digit 8 in its description.
const NumberCase number_cases[] = {
    {"Zero", "0", Kind::unsigned_integer, "integer `0`"},
    {"U64Max", "18446744073709551615", Kind::unsigned_integer, "integer `18446744073709551615`"},
    {"AboveU64", "18446744073709551616", Kind::floating_point, "floating point `18446744073709551616.0`"},
    {"MinusOne", "-1", Kind::negative_integer, "integer `-1`"},
    {"I64Min", "-9223372036854775808", Kind::negative_integer, "integer `-9223372036854775808`"},
    {"BelowI64", "-9223372036854775809", Kind::floating_point, "floating point `-9223372036854775808.0`"},
    {"MinusZero", "-0", Kind::floating_point, "floating point `-0.0`"},
    {"WholeFraction", "2.0", Kind::floating_point, "floating point `2.0`"},
    {"Fraction", "1.5", Kind::floating_point, "floating point `1.5`"},
    {"Exponent", "1e3", Kind::floating_point, "floating point `1000.0`"},
};

INSTANTIATE_TEST_SUITE_P(All, JsonNumbers, ::testing::ValuesIn(number_cases),
                         core::testing::case_name);

TEST(JsonScanner, FixedArrayRefusesExtraElements) {
    // Follows the order `end_fixed_array` relies on: open, step to the element, consume it, then
    // close. The checks are EXPECT and not ASSERT because ASSERT needs a function returning void,
    // and this one returns the error text.
    const auto close = [](std::string_view text) {
        JsonScanner scanner(text);
        EXPECT_TRUE(scanner.begin_array());
        EXPECT_TRUE(scanner.next_element().value());
        EXPECT_TRUE(scanner.skip_value());
        auto st = scanner.end_fixed_array();
        return st ? std::string() : json_error_text(st.error());
    };
    EXPECT_EQ(close("[1]"), "");
    EXPECT_EQ(close("[1,2]"), "trailing characters at line 1 column 4");
    EXPECT_EQ(close("[1, ]"), "trailing comma at line 1 column 5");
}

// ---- plain runs ----

// Every byte value at every place of two blocks (and past them): the run ends exactly at the first byte
// that needs care.
TEST(JsonPlainRun, StopsAtTheFirstByteThatNeedsCareWhereverItSits) {
    // The counter is an int, as an unsigned char would wrap to 0 before reaching 256 and the loop
    // would not end.
    for (int value = 0; value < 256; ++value) {
        const auto byte = static_cast<unsigned char>(value);
        for (std::size_t at = 0; at < 37; ++at) {
            std::string text(40, 'a');
            text[at] = static_cast<char>(byte);
            // A plain byte leaves all 40 bytes in the run, so the test also catches a scan that
            // stops too early.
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
    // The tilde (0x7E) and the space (0x20) are the ends of printable ASCII; a control test off by
    // one would stop at the space and give 8.
    EXPECT_EQ(json_plain_run("~~~~~~~~ "), 9u);
}

}  // namespace
}  // namespace tarvek::core

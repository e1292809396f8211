#include "core/json/json_writer.h"

#include <gtest/gtest.h>

#include "core/json/json_scanner.h"

namespace tarvek::core {
namespace {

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
};

INSTANTIATE_TEST_SUITE_P(All, AppendJsonString, ::testing::ValuesIn(escape_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AppendJsonUnsigned, WritesPlainDecimal) {
    std::string out;
    append_json_unsigned(out, 0);
    out += ',';
    append_json_unsigned(out, 18446744073709551615u);
    EXPECT_EQ(out, "0,18446744073709551615");
}

}  // namespace
}  // namespace tarvek::core

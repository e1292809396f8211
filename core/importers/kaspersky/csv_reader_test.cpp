#include "core/importers/kaspersky/csv_reader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tarvek::core {
namespace {

using Records = std::vector<std::vector<std::string>>;

Records read_all(std::string_view text) {
    CsvReader reader(text);
    Records records;
    std::vector<std::string> fields;
    while (true) {
        const CsvRead read = reader.next(fields);
        if (read == CsvRead::end) break;
        if (read == CsvRead::record) {
            records.push_back(fields);
        } else {
            records.push_back({"<unreadable>"});
        }
    }
    return records;
}

struct Case {
    std::string_view name;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
    std::string_view text;
    Records expected;
};

class CsvReaderRecords : public ::testing::TestWithParam<Case> {};

TEST_P(CsvReaderRecords, ReadsTheExpectedFields) { EXPECT_EQ(read_all(GetParam().text), GetParam().expected); }

const Case cases[] = {
    {"empty_text", "", {}},
    {"one_field", "abc", {{"abc"}}},
    {"lf_ends_records", "a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
    {"crlf_ends_records", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
    {"cr_ends_records", "a,b\rc,d", {{"a", "b"}, {"c", "d"}}},
    {"records_of_any_length", "h1,h2,h3\nx\ny,z,w,v\n", {{"h1", "h2", "h3"}, {"x"}, {"y", "z", "w", "v"}}},
    {"empty_fields", ",a,,\n", {{"", "a", "", ""}}},
    {"trailing_comma_at_end", "a,", {{"a", ""}}},
    {"nothing_trimmed", " a , b \t\n", {{" a ", " b \t"}}},
    {"blank_lines_are_no_records", "\n\r\na\n\n\r\n\rb\n\n", {{"a"}, {"b"}}},
    {"white_space_line_is_a_record", "a\n \nb", {{"a"}, {" "}, {"b"}}},
    {"quoted_comma", "\"a,b\",c", {{"a,b", "c"}}},
    {"quoted_doubled_quote", "\"say \"\"hi\"\"\",x", {{"say \"hi\"", "x"}}},
    {"quoted_line_breaks", "\"l1\nl2\r\nl3\",x\ny", {{"l1\nl2\r\nl3", "x"}, {"y"}}},
    {"quoted_empty", "\"\",\"\"\n", {{"", ""}}},
    {"quoted_blank_line_is_a_field", "\"\n\"\n", {{"\n"}}},
    {"unterminated_quote_runs_to_end", "a,\"b,c\nd,e", {{"a", "b,c\nd,e"}}},
    {"stray_quote_is_literal", "a\"b,c\"\n", {{"a\"b", "c\""}}},
    {"text_after_closing_quote_is_literal", "\"ab\"c\"d,e", {{"abc\"d", "e"}}},
    {"quote_after_blank_is_literal", " \"a,b\"", {{" \"a", "b\""}}},
    {"invalid_utf8_record_is_unreadable", "ok\nbad\xff,x\nnext", {{"ok"}, {"<unreadable>"}, {"next"}}},
    {"utf8_kept", "Usuário,Senha\n", {{"Usuário", "Senha"}}},
};

INSTANTIATE_TEST_SUITE_P(All, CsvReaderRecords, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CsvReader, ReusesTheFieldsOfALongerRecord) {
    CsvReader reader("a,b,c\nd\n");
    std::vector<std::string> fields;
    ASSERT_EQ(reader.next(fields), CsvRead::record);
    ASSERT_EQ(reader.next(fields), CsvRead::record);
    EXPECT_EQ(fields, std::vector<std::string>{"d"});
    EXPECT_EQ(reader.next(fields), CsvRead::end);
    EXPECT_EQ(reader.next(fields), CsvRead::end);
}

// The estimate looks at 64 bytes at a time: every quote and line end, at every place within a chunk,
// must count as the byte-by-byte rule counts it.
std::size_t estimate_byte_by_byte(std::string_view text) {
    std::size_t lines = 1;
    bool quoted = false;
    for (const char c : text) {
        quoted ^= c == '"';
        lines += !quoted && c == '\n';
    }
    return lines;
}

TEST(CsvRecordEstimate, CountsLineEndsOutsideQuotesAtEveryOffset) {
    const std::string_view shapes[] = {
        "a,b\nc,d\n", "\"x\ny\"\nz\n", "\"\"\n\"\"\"\n\n\"\n", "\n\n\n\n\n\n\n\n\n", "\"unterminated\n\n",
        "q\"\"\"\"\"\"\"\"\n\"\n", "\r\n\"a\r\nb\"\r\n", "no line end at all",
    };
    for (const std::string_view shape : shapes) {
        for (std::size_t padding = 0; padding < 140; ++padding) {
            const std::string text = std::string(padding, 'p') + std::string(shape) + std::string(padding % 5, 's');
            EXPECT_EQ(csv_record_estimate(text), estimate_byte_by_byte(text)) << padding << ": " << shape;
        }
    }
}

// Fields are found a block at a time too: a separator at any place of a block ends the field there.
TEST(CsvReader, FindsEachSeparatorAtEveryOffset) {
    for (const std::string_view separator : {",", "\r", "\n", "\r\n"}) {
        for (std::size_t length = 0; length < 36; ++length) {
            const std::string first(length, 'f');
            const std::string text = first + std::string(separator) + "second" + std::string(separator) + first;
            const Records expected = separator == "," ? Records{{first, "second", first}}
                                                      : Records{{first}, {"second"}, {first}};
            EXPECT_EQ(read_all(text), length == 0 && separator != "," ? Records{{"second"}} : expected)
                << length << " " << int(separator[0]);
        }
    }
}

// Views of a record point into the text or into buffers of the reader; many fields that need a buffer
// in one record must each keep their own text.
TEST(CsvReader, ViewsOfManyBufferedFieldsKeepTheirTexts) {
    std::string text;
    std::vector<std::string_view> expected;
    const std::string_view values[] = {"a\"0", "b\"1", "c\"2", "d\"3", "e\"4", "f\"5", "g\"6", "h\"7", "i\"8"};
    for (const std::string_view value : values) {
        text += '"';
        text += value.substr(0, 1);
        text += "\"\"";
        text += value.substr(2);
        text += "\",";
        text += "plain,";
        expected.push_back(value);
        expected.push_back("plain");
    }
    text += "\"tail\"x\n\"a\"\"\",b\n";
    expected.push_back("tailx");

    CsvReader reader(text);
    std::vector<std::string_view> fields;
    ASSERT_EQ(reader.next(fields), CsvRead::record);
    EXPECT_EQ(fields, expected);
    ASSERT_EQ(reader.next(fields), CsvRead::record);
    EXPECT_EQ(fields, (std::vector<std::string_view>{"a\"", "b"}));
    EXPECT_EQ(reader.next(fields), CsvRead::end);
}

// The scans that cut a record also note its non-ASCII bytes, to spare valid ASCII records the UTF-8
// check: an invalid byte anywhere in any kind of field, in a block or in the tail, still makes the record
// unreadable, and a valid letter there keeps it readable.
TEST(CsvReader, SeesANonAsciiByteAnywhereInTheRecord) {
    const std::string record = "plain,\"quoted\",\"do\"\"ubled\",\"after\"text,\"un\"\"closed";
    for (std::size_t place = 0; place <= record.size(); ++place) {
        for (std::size_t padding : {0, 9, 16}) {
            const std::string head = std::string(padding, 'p') + ",";
            std::string bad = head + record, good = head + record;
            bad.insert(head.size() + place, 1, '\xFF');
            good.insert(head.size() + place, "\xC3\xA9");
            EXPECT_EQ(read_all(bad), (Records{{"<unreadable>"}})) << place << "+" << padding;
            ASSERT_EQ(read_all(good).size(), 1u) << place << "+" << padding;
            EXPECT_NE(read_all(good)[0], std::vector<std::string>{"<unreadable>"}) << place << "+" << padding;
        }
    }
}

// Validity is judged for a record as a whole first, then field by field: a record that is not valid
// UTF-8 as it stands can still have valid fields.
TEST(CsvReader, JudgesUtf8ByTheFieldsNotTheRawRecord) {
    EXPECT_EQ(read_all("\"\xC3\"\xA9,x\n"), (Records{{"\xC3\xA9", "x"}}));         // halves joined around a quote
    EXPECT_EQ(read_all("\"\xC3\"\"\xA9\",x\n"), (Records{{"<unreadable>"}}));      // kept apart by a quote
    EXPECT_EQ(read_all("a,\"b\xE2\x82\xAC\",\xC3\xA9\n\xC3,\xA9\n"), (Records{{"a", "b\xE2\x82\xAC", "\xC3\xA9"}, {"<unreadable>"}}));
}

}  // namespace
}  // namespace tarvek::core

/*
 * Runs one record description through both JSON readers, the pass over raw text and the walk over
 * a parsed nlohmann value, and compares the outcomes. Each row of the case table goes to both: a
 * helper reads the input into a small record, then writes it back or renders the error, so success
 * and failure are both compared as one string. The expectations are kept per reader because text
 * errors end with a position and some inputs are judged differently. Separate tests cover a
 * malformed input and the readers that take a single form.
 */
#include "core/json/json_fields.h"

#include <gtest/gtest.h>

#include "core/testing/case_name.h"

namespace tarvek::core {
namespace {

// Between them the members need text, u32, u64, a boolean, optional text and a list, so the cases
// can reach the expected texts "a string", "u32", "u64", "a boolean" and "a sequence".
struct Sample {
    std::string name;
    std::uint32_t count = 0;
    std::uint64_t size = 0;
    bool flag = false;
    std::optional<std::string> note;
    std::vector<std::string> tags;

    friend bool operator==(const Sample&, const Sample&) = default;
};

// The order here is behaviour: members are written in it, and the array form is matched by
// position, so in `["a",1,2,...]` the 1 is `count` and the 2 is `size`. Moving an entry changes
// the expected output of the cases.
constexpr JsonField<Sample> sample_fields[] = {
    json_field<&Sample::name>("name"),   json_field<&Sample::count>("count"),
    json_field<&Sample::size>("size"),   json_field<&Sample::flag>("flag"),
    json_field<&Sample::note>("note"),   json_field<&Sample::tags>("tags"),
};
// The name ends up in error texts such as "expected struct Sample with 6 elements", where 6 is the
// length of the table above.
constexpr JsonRecord<Sample> sample_record{"Sample", sample_fields};

std::string text_result(std::string_view text) {
    auto sample = parse_record_text(text, sample_record);
    if (!sample) return json_error_text(sample.error());
    std::string out;
    write_record(out, sample_record, *sample);
    return out;
}

std::string value_result(std::string_view text) {
    // `parse` throws on malformed text, so each table row has to be well-formed JSON. The parsed
    // value is a temporary that is gone after this statement; the record owns its strings and can
    // still be written below.
    auto sample = read_record_value(nlohmann::json::parse(text), sample_record);
    if (!sample) return json_error_text(sample.error());
    std::string out;
    write_record(out, sample_record, *sample);
    return out;
}

// Compact and in table order, with the absent note spelled as null, so it serves both as an input
// and as the exact output expected for it.
constexpr std::string_view full = R"({"name":"a","count":1,"size":2,"flag":true,"note":null,"tags":["x"]})";

struct ReadCase {
    std::string_view name;
    std::string_view text;
    // Columns count from 1 and name the last byte consumed: in `["a",-1]` the digit 1 is byte 7,
    // hence "column 7". A duplicate key is reported at its colon, after the whole key was read.
    std::string_view text_reader;   // output written back, or the error text
    std::string_view value_reader;  // the same for the value reader
};

class RecordReaders : public ::testing::TestWithParam<ReadCase> {};

TEST_P(RecordReaders, TextReader) { EXPECT_EQ(text_result(GetParam().text), GetParam().text_reader); }
TEST_P(RecordReaders, ValueReader) { EXPECT_EQ(value_result(GetParam().text), GetParam().value_reader); }

// nlohmann keeps one member per key, so a repeated `name` is gone before the value reader runs,
// and it reports the missing `count` instead. 4294967296 fits u64 and is an invalid value for u32;
// 18446744073709551616 fits no 64-bit integer, becomes a double and is an invalid type. A seventh
// array element is "trailing characters" in text, whose length is unknown beforehand, but a length
// error in a parsed value. A type error wins over a missing field, since absence is known only
// once the object ends.
const ReadCase read_cases[] = {
    {"Object", full, full, full},
    {"AnyKeyOrderWritesDeclarationOrder",
     R"({"tags":[],"note":"n","flag":false,"size":0,"count":0,"name":""})",
     R"({"name":"","count":0,"size":0,"flag":false,"note":"n","tags":[]})",
     R"({"name":"","count":0,"size":0,"flag":false,"note":"n","tags":[]})"},
    {"OptionalAbsent", R"({"name":"a","count":1,"size":2,"flag":true,"tags":["x"]})", full, full},
    {"ArrayForm", R"(["a",1,2,true,null,["x"]])", full, full},
    {"UnknownKeysSkipped", R"({"x":{"y":[1,{"z":null}]},"name":"a","count":1,"size":2,"flag":true,"tags":["x"],"Name":5})",
     full, full},
    {"EscapedKey", R"({"n\u0061me":"a","count":1,"size":2,"flag":true,"tags":["x"]})", full, full},
    {"DuplicateThroughAnEscape", R"({"name":"a","n\u0061me":"b"})", "duplicate field `name` at line 1 column 24",
     "missing field `count`"},
    {"EmptyObject", "{}", "missing field `name` at line 1 column 2", "missing field `name`"},
    {"MissingLater", R"({"name":"a","count":1})", "missing field `size` at line 1 column 22", "missing field `size`"},
    {"Duplicate", R"({"name":"a","name":"b"})", "duplicate field `name` at line 1 column 19",
     "missing field `count`"},
    {"TypeErrorBeforeMissing", R"({"count":"1"})", "invalid type: string \"1\", expected u32 at line 1 column 12",
     "invalid type: string \"1\", expected u32"},
    {"U32Max", R"(["a",4294967295,2,true,null,["x"]])", R"({"name":"a","count":4294967295,"size":2,"flag":true,"note":null,"tags":["x"]})",
     R"({"name":"a","count":4294967295,"size":2,"flag":true,"note":null,"tags":["x"]})"},
    {"U32AboveMax", R"(["a",4294967296])", "invalid value: integer `4294967296`, expected u32 at line 1 column 15",
     "invalid value: integer `4294967296`, expected u32"},
    {"U32Negative", R"(["a",-1])", "invalid value: integer `-1`, expected u32 at line 1 column 7",
     "invalid value: integer `-1`, expected u32"},
    {"U32Fraction", R"(["a",1.0])", "invalid type: floating point `1.0`, expected u32 at line 1 column 8",
     "invalid type: floating point `1.0`, expected u32"},
    {"U32MinusZero", R"(["a",-0])", "invalid type: floating point `-0.0`, expected u32 at line 1 column 7",
     "invalid type: floating point `-0.0`, expected u32"},
    {"U64Max", R"(["a",1,18446744073709551615,true,null,[]])",
     R"({"name":"a","count":1,"size":18446744073709551615,"flag":true,"note":null,"tags":[]})",
     R"({"name":"a","count":1,"size":18446744073709551615,"flag":true,"note":null,"tags":[]})"},
    {"U64AboveMax", R"(["a",1,18446744073709551616])",
     "invalid type: floating point `18446744073709551616.0`, expected u64 at line 1 column 27",
     "invalid type: floating point `18446744073709551616.0`, expected u64"},
    {"BoolFromNumber", R"(["a",1,2,1])", "invalid type: integer `1`, expected a boolean at line 1 column 10",
     "invalid type: integer `1`, expected a boolean"},
    {"RequiredTextNull", R"({"name":null})", "invalid type: null, expected a string at line 1 column 12",
     "invalid type: null, expected a string"},
    {"OptionalTextNumber", R"(["a",1,2,true,5,[]])", "invalid type: integer `5`, expected a string at line 1 column 15",
     "invalid type: integer `5`, expected a string"},
    {"ListNull", R"(["a",1,2,true,null,null])", "invalid type: null, expected a sequence at line 1 column 23",
     "invalid type: null, expected a sequence"},
    {"ListOfNumbers", R"(["a",1,2,true,null,[1]])", "invalid type: integer `1`, expected a string at line 1 column 21",
     "invalid type: integer `1`, expected a string"},
    {"ArrayTooShort", R"(["a",1,2,true,null])", "invalid length 5, expected struct Sample with 6 elements at line 1 column 19",
     "invalid length 5, expected struct Sample with 6 elements"},
    {"ArrayTooLong", R"(["a",1,2,true,null,[],7])", "trailing characters at line 1 column 23",
     "invalid length 7, expected fewer elements in array"},
    {"NotARecord", "\"a\"", "invalid type: string \"a\", expected struct Sample at line 1 column 3",
     "invalid type: string \"a\", expected struct Sample"},
    {"NullRecord", "null", "invalid type: null, expected struct Sample at line 1 column 4",
     "invalid type: null, expected struct Sample"},
    {"TrailingLineFeed", std::string_view(R"({"name":"a","count":1,"size":2,"flag":true,"note":null,"tags":["x"]})" "\n"), full, full},
};

// googletest requires the generated names to be unique within the suite and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(All, RecordReaders, ::testing::ValuesIn(read_cases),
                         core::testing::case_name);

// Kept out of the table because nlohmann's parser throws on this input, leaving the value reader
// nothing to read.
TEST(RecordTextReader, RefusesTrailingCommaAfterLastElement) {
    EXPECT_EQ(text_result(R"(["a",1,2,true,null,[],])"), "trailing comma at line 1 column 23");
}

// The general reader accepts both an object and an array; these two entry points accept one form
// each. The same array is therefore a type error for the first and a full record for the second.
TEST(RecordValueReader, SingleFormReadersRefuseTheOtherForm) {
    const auto array = nlohmann::json::parse(R"(["a",1,2,true,null,[]])");
    EXPECT_EQ(read_record_object_value(array, sample_record).error().message, "invalid type: sequence, expected struct Sample");
    EXPECT_TRUE(read_record_array_value(array, sample_record));
}

}  // namespace
}  // namespace tarvek::core

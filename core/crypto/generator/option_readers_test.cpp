/*
 * Checks that parsed JSON is either read into PasswordOptions and PassphraseOptions or refused
 * with an exact message. Tables of ErrorCase rows drive one parameterized test per options type: a
 * row's text is parsed, handed to the object or the array reader according to its Form, and the
 * error text is compared. Two plain tests then cover accepted input, including a count of 0 and a
 * count equal to the cap. The tests share no mutable state.
 */
#include "core/crypto/generator/option_readers.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "core/testing/case_name.h"

namespace tarvek::core {
namespace {

// Selects the reader to call, not the shape of the JSON: some rows pair `object` with an array or
// a scalar, and the reader must refuse that shape.
enum class Form { object, array };

// The views point at string literals, which outlive the tests; a row built from a temporary string
// would leave them dangling.
struct ErrorCase {
    std::string_view name;
    Form form;
    std::string_view json;
    std::string_view message;
};

class PasswordOptionsErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(PasswordOptionsErrors, RefuseWithTheReadersMessage) {
    const auto& c = GetParam();
    // parse throws on malformed text, so a row has to hold valid JSON; what is judged here is the
    // reader's verdict on a parsed value.
    const auto value = nlohmann::json::parse(c.json);
    const auto read = c.form == Form::object ? password_options_from_json_object(value)
                                             : password_options_from_json_array(value);
    // ASSERT rather than EXPECT, because the checks below call error(), which has a meaning only
    // for a failed result.
    ASSERT_FALSE(read) << c.json;
    EXPECT_EQ(read.error().message, c.message);
    // The reader sees a parsed value and not the text it came from, so there is no place in the
    // text to report.
    EXPECT_FALSE(read.error().position);
}

// Some rows fix which fault is named when there are several: with only `uppercase` and
// `exclude_ambiguous` given, four fields are missing and `length` is reported, being declared
// first. A negative length counts as a wrong value but a fraction as a wrong type, and 18.0 is
// refused as well because the parser keeps it as floating point. 18446744073709551615 fits u64, so
// it passes the type check and is stopped by the cap.
const ErrorCase kPasswordErrors[] = {
    {"missing_exclude_ambiguous", Form::object,
     R"({"length":18,"uppercase":true,"lowercase":true,"numbers":true,"symbols":true})",
     "missing field `exclude_ambiguous`"},
    {"first_missing_in_declaration_order", Form::object, R"({"uppercase":true,"exclude_ambiguous":true})",
     "missing field `length`"},
    {"empty_object", Form::object, "{}", "missing field `length`"},
    {"five_elements", Form::array, "[18,true,true,true,true]",
     "invalid length 5, expected struct PasswordOptions with 6 elements"},
    {"seven_elements", Form::array, "[18,true,true,true,true,true,true]",
     "invalid length 7, expected fewer elements in array"},
    {"empty_array", Form::array, "[]", "invalid length 0, expected struct PasswordOptions with 6 elements"},
    {"negative_length", Form::object,
     R"({"length":-1,"uppercase":true,"lowercase":true,"numbers":true,"symbols":true,"exclude_ambiguous":true})",
     "invalid value: integer `-1`, expected u64"},
    {"fractional_length", Form::array, "[1.5,true,true,true,true,true]",
     "invalid type: floating point `1.5`, expected u64"},
    {"whole_float_length", Form::array, "[18.0,true,true,true,true,true]",
     "invalid type: floating point `18.0`, expected u64"},
    {"length_as_text", Form::array, R"(["18",true,true,true,true,true])",
     "invalid type: string \"18\", expected u64"},
    {"flag_as_number", Form::array, "[18,1,true,true,true,true]", "invalid type: integer `1`, expected a boolean"},
    {"flag_as_null", Form::object,
     R"({"length":18,"uppercase":true,"lowercase":null,"numbers":true,"symbols":true,"exclude_ambiguous":true})",
     "invalid type: null, expected a boolean"},
    // Members are visited in key order, so `length` is met before `uppercase`.
    {"members_in_key_order", Form::object,
     R"({"uppercase":1,"length":-5,"lowercase":true,"numbers":true,"symbols":true,"exclude_ambiguous":true})",
     "invalid value: integer `-5`, expected u64"},
    {"length_above_cap", Form::object,
     R"({"length":4097,"uppercase":true,"lowercase":true,"numbers":true,"symbols":true,"exclude_ambiguous":true})",
     "invalid value: integer `4097`, expected a `length` of at most 4096"},
    {"largest_u64_length", Form::array, "[18446744073709551615,true,true,true,true,true]",
     "invalid value: integer `18446744073709551615`, expected a `length` of at most 4096"},
    {"boolean_value", Form::object, "true", "invalid type: boolean `true`, expected struct PasswordOptions"},
    {"text_value", Form::object, R"("abc")", "invalid type: string \"abc\", expected struct PasswordOptions"},
    {"null_value", Form::object, "null", "invalid type: null, expected struct PasswordOptions"},
    {"number_value", Form::array, "18", "invalid type: integer `18`, expected struct PasswordOptions"},
    {"array_to_object_reader", Form::object, "[18,true,true,true,true,true]",
     "invalid type: sequence, expected struct PasswordOptions"},
    {"object_to_array_reader", Form::array, "{}", "invalid type: map, expected struct PasswordOptions"},
};
// gtest takes only letters, digits and underscores in a parameter name and wants it unique within
// the suite, which the row names keep to.
INSTANTIATE_TEST_SUITE_P(All, PasswordOptionsErrors, ::testing::ValuesIn(kPasswordErrors), core::testing::case_name);

// A suite of its own, since names need to be unique only within one suite: `text_value` occurs in
// both tables.
class PassphraseOptionsErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(PassphraseOptionsErrors, RefuseWithTheReadersMessage) {
    const auto& c = GetParam();
    const auto value = nlohmann::json::parse(c.json);
    const auto read = c.form == Form::object ? passphrase_options_from_json_object(value)
                                             : passphrase_options_from_json_array(value);
    ASSERT_FALSE(read) << c.json;
    EXPECT_EQ(read.error().message, c.message);
}

// The separator brings in a string field, for which both 5 and null are refused. With a cap of
// 512, 513 is the smallest count refused for its size. The empty array given to the object reader
// is reported for its shape, not for a missing field.
const ErrorCase kPassphraseErrors[] = {
    {"missing_include_symbol", Form::object,
     R"({"word_count":4,"separator":"-","capitalize":true,"include_number":true})",
     "missing field `include_symbol`"},
    {"four_elements", Form::array, R"([4,"-",true,true])",
     "invalid length 4, expected struct PassphraseOptions with 5 elements"},
    {"six_elements", Form::array, R"([4,"-",true,true,true,true])",
     "invalid length 6, expected fewer elements in array"},
    {"negative_word_count", Form::array, R"([-4,"-",true,true,true])", "invalid value: integer `-4`, expected u64"},
    {"separator_as_number", Form::array, "[4,5,true,true,true]", "invalid type: integer `5`, expected a string"},
    {"separator_as_null", Form::object,
     R"({"word_count":4,"separator":null,"capitalize":true,"include_number":true,"include_symbol":true})",
     "invalid type: null, expected a string"},
    {"flag_as_text", Form::array, R"([4,"-","true",true,true])", "invalid type: string \"true\", expected a boolean"},
    {"word_count_above_cap", Form::array, R"([513,"-",true,true,true])",
     "invalid value: integer `513`, expected a `word_count` of at most 512"},
    {"sequence_value_to_object_reader", Form::object, "[]",
     "invalid type: sequence, expected struct PassphraseOptions"},
    {"text_value", Form::array, R"("4")", "invalid type: string \"4\", expected struct PassphraseOptions"},
};
INSTANTIATE_TEST_SUITE_P(All, PassphraseOptionsErrors, ::testing::ValuesIn(kPassphraseErrors),
                         core::testing::case_name);

// The keys come out of order, and `extra` holds a nested value that must be skipped whole. The
// flags alternate in both inputs, in opposite phase, so reading two neighbouring flags in swapped
// order would fail a check.
TEST(PasswordOptionsReader, ReadsBothFormsAndIgnoresOtherKeys) {
    const auto object = password_options_from_json_object(nlohmann::json::parse(
        R"({"symbols":false,"extra":[1,{}],"length":4096,"uppercase":true,"lowercase":false,)"
        R"("numbers":true,"exclude_ambiguous":true})"));
    // The streamed message is evaluated only if the assertion fails, so error() is not called on a
    // successful result.
    ASSERT_TRUE(object) << object.error().message;
    // 4096 is the cap itself and must be accepted; the error table has 4097 refused.
    EXPECT_EQ(object->length, 4096u);
    EXPECT_TRUE(object->uppercase);
    EXPECT_FALSE(object->lowercase);
    EXPECT_TRUE(object->numbers);
    EXPECT_FALSE(object->symbols);
    EXPECT_TRUE(object->exclude_ambiguous);

    // Elements are matched by position. A length of 0 is valid for the reader; build_password
    // decides what to make of it.
    const auto array = password_options_from_json_array(nlohmann::json::parse("[0,false,true,false,true,false]"));
    ASSERT_TRUE(array) << array.error().message;
    EXPECT_EQ(array->length, 0u);
    EXPECT_FALSE(array->uppercase);
    EXPECT_TRUE(array->lowercase);
    EXPECT_FALSE(array->numbers);
    EXPECT_TRUE(array->symbols);
    EXPECT_FALSE(array->exclude_ambiguous);
}

TEST(PassphraseOptionsReader, ReadsBothFormsUpToTheCap) {
    const auto object = passphrase_options_from_json_object(nlohmann::json::parse(
        R"({"word_count":512,"separator":"","capitalize":false,"include_number":true,"include_symbol":false,"x":1})"));
    ASSERT_TRUE(object) << object.error().message;
    EXPECT_EQ(object->word_count, 512u);
    // An empty separator is a value like any other, not a missing field.
    EXPECT_EQ(object->separator, "");
    EXPECT_FALSE(object->capitalize);
    EXPECT_TRUE(object->include_number);
    EXPECT_FALSE(object->include_symbol);

    // The reader passes 0 through unchanged, as raising it to two words is left to
    // build_passphrase.
    const auto array = passphrase_options_from_json_array(nlohmann::json::parse(R"([0," · ",true,false,true])"));
    ASSERT_TRUE(array) << array.error().message;
    EXPECT_EQ(array->word_count, 0u);
    EXPECT_EQ(array->separator, " · ");
    EXPECT_TRUE(array->capitalize);
    EXPECT_FALSE(array->include_number);
    EXPECT_TRUE(array->include_symbol);
}

}  // namespace
}  // namespace tarvek::core

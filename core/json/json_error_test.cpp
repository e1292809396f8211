/*
 * Pins the exact wording of error texts. A table of JSON snippets is parsed and described, which
 * runs number classification and description together, and the plain tests below call the list and
 * message builders directly. Expected texts are spelled out in full, so any change of wording
 * fails here.
 */
#include "core/json/json_error.h"

#include <gtest/gtest.h>

#include <array>

#include <nlohmann/json.hpp>

#include "core/testing/case_name.h"

namespace tarvek::core {
namespace {

struct DescribeCase {
    std::string_view name;
    std::string_view text;  // parsed by nlohmann, as the command bridge does
    std::string_view described;
};

class DescribeJsonValue : public ::testing::TestWithParam<DescribeCase> {};

TEST_P(DescribeJsonValue, NamesWhatWasFound) {
    EXPECT_EQ(describe_json_value(nlohmann::json::parse(GetParam().text)), GetParam().described);
}

// The number rows sit on the borders between kinds: "0" stays an integer while "-0" does not,
// "1.0" and "1e3" are whole yet floating point, and 18446744073709551616 is one above the largest
// u64, so the parser falls back to a double.
const DescribeCase describe_cases[] = {
    {"Null", "null", "null"},
    {"True", "true", "boolean `true`"},
    {"False", "false", "boolean `false`"},
    {"String", "\"1\"", "string \"1\""},
    {"Unsigned", "4294967296", "integer `4294967296`"},
    {"Negative", "-1", "integer `-1`"},
    {"MinusZeroIsFloatingPoint", "-0", "floating point `-0.0`"},
    {"Zero", "0", "integer `0`"},
    {"WholeFloat", "1.0", "floating point `1.0`"},
    {"Exponent", "1e3", "floating point `1000.0`"},
    {"AboveU64", "18446744073709551616", "floating point `18446744073709551616.0`"},
    {"Array", "[1]", "sequence"},
    {"Object", "{}", "map"},
};

INSTANTIATE_TEST_SUITE_P(All, DescribeJsonValue, ::testing::ValuesIn(describe_cases),
                         core::testing::case_name);

// Prefixes of one array cover the one-name, two-name and longer forms; the last check shows that
// unknown_variant_message embeds the same list.
TEST(NamesList, FollowsTheCountRule) {
    constexpr std::array<std::string_view, 3> names = {"A", "B", "C"};
    EXPECT_EQ(names_list(std::span(names).first(1)), "`A`");
    EXPECT_EQ(names_list(std::span(names).first(2)), "`A` or `B`");
    EXPECT_EQ(names_list(names), "one of `A`, `B`, `C`");
    EXPECT_EQ(unknown_variant_message("x", names), "unknown variant `x`, expected one of `A`, `B`, `C`");
}

// The length form has no colon after "invalid length", unlike the type and value forms.
TEST(Messages, HaveTheirFixedForms) {
    EXPECT_EQ(missing_field_message("id"), "missing field `id`");
    EXPECT_EQ(duplicate_field_message("id"), "duplicate field `id`");
    EXPECT_EQ(invalid_type_message("null", "a string"), "invalid type: null, expected a string");
    EXPECT_EQ(invalid_value_message("integer `-1`", "u32"), "invalid value: integer `-1`, expected u32");
    EXPECT_EQ(invalid_length_message(9, "struct VaultItem with 10 elements"),
              "invalid length 9, expected struct VaultItem with 10 elements");
}

}  // namespace
}  // namespace tarvek::core

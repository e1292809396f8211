/*
 * Feeds reader messages to redact_reader_message and compares the whole result, so a row fails
 * both when a value leaks through and when useful wording is lost. Each row is one message with
 * its expected form.
 */
#include "apps/desktop/backend/command_args.h"

#include <gtest/gtest.h>

#include "core/testing/case_name.h"

namespace tarvek::backend {
namespace {

// GoogleTest finds PrintTo by argument-dependent lookup and then shows the row's name where it
// would otherwise dump the struct's bytes.
struct Case {
    const char* name;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
    const char* message;
    const char* redacted;
};

class RedactReaderMessage : public ::testing::TestWithParam<Case> {};

TEST_P(RedactReaderMessage, KeepsTheKindAndDropsTheValue) {
    EXPECT_EQ(redact_reader_message(GetParam().message), GetParam().redacted);
}

// Rows whose two texts are equal matter as well: null and map carry no value to remove, "missing
// field" has no separator, and "invalid length" has one but neither of the prefixes that lead to a
// cut.
const Case cases[] = {
    {"string", R"(invalid type: string "hunter2", expected u32)", "invalid type: string, expected u32"},
    {"string_holding_the_separator", R"(invalid type: string "a, expected b", expected a boolean)",
     "invalid type: string, expected a boolean"},
    {"integer", "invalid type: integer `1234`, expected a string", "invalid type: integer, expected a string"},
    {"float", "invalid type: floating point `1.5`, expected u64", "invalid type: floating point, expected u64"},
    {"boolean", "invalid type: boolean `true`, expected a string", "invalid type: boolean, expected a string"},
    {"out_of_range_value", "invalid value: integer `4294967296`, expected u32", "invalid value: integer, expected u32"},
    {"kind_without_value", "invalid type: null, expected a string", "invalid type: null, expected a string"},
    {"map", "invalid type: map, expected a sequence", "invalid type: map, expected a sequence"},
    {"unknown_variant", "unknown variant `s3cr3t`, expected one of `Login`, `Wifi`, `CreditCard`",
     "unknown variant, expected one of `Login`, `Wifi`, `CreditCard`"},
    {"missing_field", "missing field `items`", "missing field `items`"},
    {"invalid_length", "invalid length 5, expected struct Vault with 6 elements",
     "invalid length 5, expected struct Vault with 6 elements"},
};

// ValuesIn makes a separate test of each row, and the last argument supplies the test's name.
INSTANTIATE_TEST_SUITE_P(All, RedactReaderMessage, ::testing::ValuesIn(cases),
                         core::testing::case_name);

}  // namespace
}  // namespace tarvek::backend

/*
 * Checks how RFC 3339 text becomes a UTC instant, which reason comes back when it is refused, and
 * how instants become text and calendar fields. Three tables drive parameterised suites in which
 * each row runs as a test of its own. The reading cases compare the text that format_rfc3339
 * writes back, so they depend on the parser and the formatter together. The writing table and the
 * plain tests at the end start from seconds, calendar fields or a time point, and so check the
 * formatter and the conversions without the parser.
 */
#include "core/date_time.h"

#include <gtest/gtest.h>

#include "core/testing/case_name.h"

namespace tarvek::core {
namespace {

struct ReadCase {
    std::string_view name;
    std::string_view text;
    std::string_view written;  // the UTC form written back
};

class ParseRfc3339 : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ParseRfc3339, ReadsTheUtcInstant) {
    const auto time = parse_rfc3339(GetParam().text);
    // Ends the test here when parsing fails, printing the reason, because the next step
    // dereferences the result.
    ASSERT_TRUE(time) << time.error();
    EXPECT_EQ(format_rfc3339(*time), GetParam().written);
}

// An offset is subtracted to reach UTC: 00:30 at +01:00 on 1 March 2024 is 23:30 the day before,
// which is 29 February in a leap year, and 12:00 at +23:59 is 12:01 the day before. The fraction
// is normalised when written back: .1234 is 123,400,000 ns, too fine for three digits, so six are
// written, while .000 disappears.
const ReadCase reads[] = {
    {"Zulu", "2024-05-01T12:00:00Z", "2024-05-01T12:00:00Z"},
    {"NegativeOffset", "2024-05-01T09:00:00-03:00", "2024-05-01T12:00:00Z"},
    {"PositiveOffset", "2024-05-01T14:30:00+02:30", "2024-05-01T12:00:00Z"},
    {"SpaceSeparator", "2024-05-01 12:00:00Z", "2024-05-01T12:00:00Z"},
    {"LowerCase", "2024-05-01t12:00:00z", "2024-05-01T12:00:00Z"},
    {"UtcWord", "2024-05-01T12:00:00 UTC", "2024-05-01T12:00:00Z"},
    {"UtcWordLowerCase", "2024-05-01T12:00:00utc", "2024-05-01T12:00:00Z"},
    {"OffsetWithoutColon", "2024-05-01T15:00:00+0300", "2024-05-01T12:00:00Z"},
    {"UnicodeMinus", "2024-05-01T09:00:00\u221203:00", "2024-05-01T12:00:00Z"},
    {"TrailingWhiteSpace", "2024-05-01T12:00:00Z \n", "2024-05-01T12:00:00Z"},
    {"OffsetCrossesDay", "2024-03-01T00:30:00+01:00", "2024-02-29T23:30:00Z"},
    {"MaxOffset", "2024-05-01T12:00:00+23:59", "2024-04-30T12:01:00Z"},
    {"ThreeFractionDigits", "2024-05-01T12:00:00.120Z", "2024-05-01T12:00:00.120Z"},
    {"OneFractionDigit", "2024-05-01T12:00:00.5Z", "2024-05-01T12:00:00.500Z"},
    {"MillisecondsWithLeadingZeros", "2024-05-01T12:00:00.005Z", "2024-05-01T12:00:00.005Z"},
    {"FourFractionDigits", "2024-05-01T12:00:00.1234Z", "2024-05-01T12:00:00.123400Z"},
    {"NineFractionDigits", "2024-05-01T12:00:00.123456789Z", "2024-05-01T12:00:00.123456789Z"},
    {"FiveHundredNanos", "2024-05-01T12:00:00.0000005Z", "2024-05-01T12:00:00.000000500Z"},
    {"ZeroFractionDropped", "2024-05-01T12:00:00.000Z", "2024-05-01T12:00:00Z"},
    {"FirstInstant", "0000-01-01T00:00:00Z", "0000-01-01T00:00:00Z"},
    {"LastInstant", "9999-12-31T23:59:59.999999999Z", "9999-12-31T23:59:59.999999999Z"},
    {"LeapDay", "2000-02-29T00:00:00Z", "2000-02-29T00:00:00Z"},
    {"BeforeEpoch", "1969-12-31T23:59:59.5Z", "1969-12-31T23:59:59.500Z"},
};

// GoogleTest needs the names that case_name returns to be unique within the suite and made only of
// ASCII letters, digits and underscores, or it refuses to register the tests.
INSTANTIATE_TEST_SUITE_P(All, ParseRfc3339, ::testing::ValuesIn(reads),
                         core::testing::case_name);

struct ErrorCase {
    std::string_view name;
    std::string_view text;
    std::string_view reason;
};

class ParseRfc3339Errors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ParseRfc3339Errors, GivesTheReason) {
    const auto time = parse_rfc3339(GetParam().text);
    // error() is meaningful only on a failed result, so an unexpected success has to stop the test
    // first.
    ASSERT_FALSE(time);
    EXPECT_EQ(time.error(), GetParam().reason);
}

// The reasons are spelled out again here, so changing the wording of one in the parser fails the
// cases that expect it.
constexpr std::string_view out_of_range = "input is out of range";
constexpr std::string_view impossible = "no possible date and time matching input";
constexpr std::string_view invalid = "input contains invalid characters";
constexpr std::string_view too_short = "premature end of input";
constexpr std::string_view trailing = "trailing input";

// A field beyond its own limit, such as month 13 or second 60, is out of range, while a day of 31
// or less that its month lacks, such as 30 February or 31 April, is impossible. The year limits
// apply to the UTC instant and not to the written year: 0000-01-01T00:00:00+00:01 lies one minute
// before year 0000 and is refused. A two-digit year is invalid and not too short, because a hyphen
// stands where a digit is due.
const ErrorCase errors[] = {
    {"Empty", "", too_short},
    {"NoOffset", "2024-05-01T12:00:00", too_short},
    {"DateOnly", "2024-05-01", too_short},
    {"FractionWithoutDigits", "2024-05-01T12:00:00.", too_short},
    {"ShortYear", "24-05-01T12:00:00Z", invalid},
    {"SlashSeparator", "2024/05/01T12:00:00Z", invalid},
    {"BadSeparator", "2024-05-01X12:00:00Z", invalid},
    {"TenFractionDigits", "2024-05-01T12:00:00.1234567890Z", invalid},
    {"UnknownOffset", "2024-05-01T12:00:00 GMT", invalid},
    {"Month13", "2024-13-01T12:00:00Z", out_of_range},
    {"Day32", "2024-01-32T12:00:00Z", out_of_range},
    {"Hour24", "2024-05-01T24:00:00Z", out_of_range},
    {"Minute60", "2024-05-01T12:60:00Z", out_of_range},
    {"Second60", "2024-05-01T12:00:60Z", out_of_range},
    {"OffsetHour24", "2024-05-01T12:00:00+24:00", out_of_range},
    {"OffsetMinute60", "2024-05-01T12:00:00+01:60", out_of_range},
    {"February30", "2024-02-30T12:00:00Z", impossible},
    {"February29NonLeap", "2023-02-29T12:00:00Z", impossible},
    {"April31", "2024-04-31T12:00:00Z", impossible},
    {"BeforeYearZero", "0000-01-01T00:00:00+00:01", out_of_range},
    {"AfterYear9999", "9999-12-31T23:59:59-00:01", out_of_range},
    {"TextAfterOffset", "2024-05-01T12:00:00Zx", trailing},
    {"SecondOffset", "2024-05-01T12:00:00Z+01:00", trailing},
};

INSTANTIATE_TEST_SUITE_P(All, ParseRfc3339Errors, ::testing::ValuesIn(errors),
                         core::testing::case_name);

struct WriteCase {
    std::string_view name;
    std::uint32_t nanoseconds;
    std::string_view written;
};

class FormatRfc3339Fractions : public ::testing::TestWithParam<WriteCase> {};

TEST_P(FormatRfc3339Fractions, UsesTheFewestOf0369Digits) {
    // 2024-05-01T12:00:00Z
    EXPECT_EQ(format_rfc3339(DateTime{1'714'564'800, GetParam().nanoseconds}), GetParam().written);
}

// The digit count follows from divisibility: 1,000,000 ns is a whole millisecond and needs three
// digits, 1,000 ns is a whole microsecond and needs six, and 500 ns is neither and needs all nine.
const WriteCase fractions[] = {
    {"WholeSecond", 0, "2024-05-01T12:00:00Z"},
    {"HalfSecond", 500'000'000, "2024-05-01T12:00:00.500Z"},
    {"OneMilli", 1'000'000, "2024-05-01T12:00:00.001Z"},
    {"Micro", 123'400'000, "2024-05-01T12:00:00.123400Z"},
    {"OneMicro", 1'000, "2024-05-01T12:00:00.000001Z"},
    {"AllNine", 123'456'789, "2024-05-01T12:00:00.123456789Z"},
    {"FiveHundredNanos", 500, "2024-05-01T12:00:00.000000500Z"},
};

INSTANTIATE_TEST_SUITE_P(All, FormatRfc3339Fractions, ::testing::ValuesIn(fractions),
                         core::testing::case_name);

// One year past each end of the four-digit range: 10000 takes a plus sign, and -1, the year just
// before 0000, is padded to -0001.
TEST(FormatRfc3339, YearsOutsideFourDigitsGetASign) {
    EXPECT_EQ(format_rfc3339(from_civil({10'000, 1, 1, 0, 0, 0, 0})), "+10000-01-01T00:00:00Z");
    EXPECT_EQ(format_rfc3339(from_civil({-1, 12, 31, 23, 59, 59, 0})), "-0001-12-31T23:59:59Z");
}

// The seconds are one short of 12:00:00, and 1,500,000,000 ns is one second and 500 ms, so the sum
// is 12:00:00.500. The formatter has to carry even though the nanoseconds are above the range
// DateTime describes.
TEST(FormatRfc3339, CarriesWholeSecondsHeldInNanoseconds) {
    EXPECT_EQ(format_rfc3339(DateTime{1'714'564'799, 1'500'000'000}), "2024-05-01T12:00:00.500Z");
}

TEST(CivilDateTime, RoundTripsAcrossEras) {
    // The values are the epoch, the last second before it, midnight on 29 February 2000, and the
    // first and last whole seconds of the years 0000 to 9999. Negative seconds matter because the
    // day has to be rounded down: -1 belongs to 1969-12-31, not to day 0.
    for (const std::int64_t seconds : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{951'782'400},
                                       std::int64_t{-62'167'219'200}, std::int64_t{253'402'300'799}}) {
        const DateTime time{seconds, 7};
        EXPECT_EQ(from_civil(to_civil(time)), time) << seconds;
    }
    // The round trip alone would pass if both conversions shared the same mistake, so one date is
    // checked field by field. 951,782,400 is exactly 11,016 days of 86,400 seconds.
    const CivilDateTime leap = to_civil(DateTime{951'782'400, 0});  // 2000-02-29
    EXPECT_EQ(leap.year, 2000);
    EXPECT_EQ(leap.month, 2u);
    EXPECT_EQ(leap.day, 29u);
}

TEST(FromTimePoint, SplitsNegativeTimesIntoSecondsAndNanos) {
    // Compiles only where system_clock ticks in nanoseconds or finer, since chrono has no implicit
    // conversion that loses precision.
    const auto time = std::chrono::system_clock::time_point(std::chrono::nanoseconds(-1));
    // The seconds round down, not towards zero: -1 ns is -1 s plus 999,999,999 ns. Rounding to 0 s
    // would leave -1 ns, which the unsigned field cannot hold.
    EXPECT_EQ(from_time_point(time), (DateTime{-1, 999'999'999}));
}

}  // namespace
}  // namespace tarvek::core

/*
 * Checks the hash split and the range lookup with two tables, each run row by row through a
 * parameterised fixture, and then once with the output of the first fed into the second. A row
 * holds the input and the exact result expected, so a new rule needs only a new row. The tests
 * touch no network: the bodies are literals.
 */
#include "core/crypto/breach/breach.h"

#include <gtest/gtest.h>

#include <string>

#include "core/testing/case_name.h"

namespace tarvek::core {
namespace {

struct HashCase {
    std::string_view name;
    std::string_view password;
    std::string_view sha1;
};

class HibpHashPartsOf : public ::testing::TestWithParam<HashCase> {};

TEST_P(HibpHashPartsOf, SplitsUpperCaseSha1FivePlusThirtyFive) {
    const auto& c = GetParam();
    const auto parts = hibp_hash_parts(c.password);
    EXPECT_EQ(parts.prefix, c.sha1.substr(0, 5));
    EXPECT_EQ(parts.suffix, c.sha1.substr(5));
}

// The passwords are hashed byte for byte, so blanks count and the two spellings of the same
// accented word differ: in UTF-8 one ends in C3 A9, the other in 65 CC 81. Trimming or normalising
// the input would break these rows.
const HashCase kHashCases[] = {
    {"password", "password", "5B471832015FA1C0345C6DCA049587F81D97175B"},
    {"empty", "", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
    {"abc", "abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
    {"blanks_not_trimmed", " password ", "E61CEFAA0BE4D4478C79ED6AE6C305FB2D360CFE"},
    {"precomposed_accent", "caf\u00E9", "F424452A9673918C6F09B0CDD35B20BE8E6AE7D7"},
    {"decomposed_accent_not_normalised", "cafe\u0301", "36F5C02B5DCA4ECC3B2A5AE7A3355B99F24999D5"},
};
// gtest requires the names its name function returns to be unique within the suite and made of
// ASCII letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(All, HibpHashPartsOf, ::testing::ValuesIn(kHashCases), core::testing::case_name);

// The suffix of "password".
constexpr std::string_view kSuffix = "1E4C9B93F3F0682250B6CF8331B7EE68FD8";

struct RangeCase {
    std::string_view name;
    std::string_view body;
    std::string_view suffix;
    // nullopt means no usable line was found, which is not the same as a listed count of 0.
    std::optional<std::uint64_t> count;
};

class FindHibpCount : public ::testing::TestWithParam<RangeCase> {};

TEST_P(FindHibpCount, ReadsTheFirstWellFormedListing) {
    const auto& c = GetParam();
    EXPECT_EQ(find_hibp_count(c.body, c.suffix), c.count);
}

const RangeCase kRangeCases[] = {
    {"plain_lines", "0018A45C4D1DEF81644B54AB7F969B88D65:1\n1E4C9B93F3F0682250B6CF8331B7EE68FD8:9659365\n",
     kSuffix, 9659365},
    {"crlf_lines", "0018A45C4D1DEF81644B54AB7F969B88D65:1\r\n1E4C9B93F3F0682250B6CF8331B7EE68FD8:42\r\n", kSuffix, 42},
    {"last_line_without_line_feed", "00:1\n1E4C9B93F3F0682250B6CF8331B7EE68FD8:7", kSuffix, 7},
    {"lower_case_answer", "1e4c9b93f3f0682250b6cf8331b7ee68fd8:3\n", kSuffix, 3},
    {"lower_case_suffix", "1E4C9B93F3F0682250B6CF8331B7EE68FD8:3\n", "1e4c9b93f3f0682250b6cf8331b7ee68fd8", 3},
    {"blank_lines_and_padding", "\n\r\n   \n \t1E4C9B93F3F0682250B6CF8331B7EE68FD8:5 \t\r\n", kSuffix, 5},
    {"no_break_space_trimmed", "\u00A01E4C9B93F3F0682250B6CF8331B7EE68FD8:5\u3000", kSuffix, 5},
    {"plus_sign", "1E4C9B93F3F0682250B6CF8331B7EE68FD8:+5\n", kSuffix, 5},
    {"minus_sign", "1E4C9B93F3F0682250B6CF8331B7EE68FD8:-5\n", kSuffix, std::nullopt},
    {"lone_plus", "1E4C9B93F3F0682250B6CF8331B7EE68FD8:+\n", kSuffix, std::nullopt},
    {"double_plus", "1E4C9B93F3F0682250B6CF8331B7EE68FD8:++5\n", kSuffix, std::nullopt},
    {"text_after_digits", "1E4C9B93F3F0682250B6CF8331B7EE68FD8:5x\n", kSuffix, std::nullopt},
    {"second_colon", "1E4C9B93F3F0682250B6CF8331B7EE68FD8:5:6\n", kSuffix, std::nullopt},
    {"blank_after_colon", "1E4C9B93F3F0682250B6CF8331B7EE68FD8: 5\n", kSuffix, std::nullopt},
    {"blank_before_colon", "1E4C9B93F3F0682250B6CF8331B7EE68FD8 :5\n", kSuffix, std::nullopt},
    {"empty_count", "1E4C9B93F3F0682250B6CF8331B7EE68FD8:\n", kSuffix, std::nullopt},
    {"no_colon", "1E4C9B93F3F0682250B6CF8331B7EE68FD8\n", kSuffix, std::nullopt},
    {"largest_count", "1E4C9B93F3F0682250B6CF8331B7EE68FD8:18446744073709551615\n", kSuffix,
     18446744073709551615ULL},
    {"count_overflows", "1E4C9B93F3F0682250B6CF8331B7EE68FD8:18446744073709551616\n", kSuffix, std::nullopt},
    {"count_far_too_large", "1E4C9B93F3F0682250B6CF8331B7EE68FD8:99999999999999999999999\n", kSuffix, std::nullopt},
    {"skipped_line_then_good_one",
     "1E4C9B93F3F0682250B6CF8331B7EE68FD8:-5\n1E4C9B93F3F0682250B6CF8331B7EE68FD8:6\n", kSuffix, 6},
    {"duplicate_listing_first_wins",
     "1E4C9B93F3F0682250B6CF8331B7EE68FD8:2\n1E4C9B93F3F0682250B6CF8331B7EE68FD8:3\n", kSuffix, 2},
    {"count_zero", "1E4C9B93F3F0682250B6CF8331B7EE68FD8:0\n", kSuffix, 0},
    {"prefix_of_suffix_only", "1E4C9B93F3F0682250B6CF8331B7EE68FD:4\n", kSuffix, std::nullopt},
    {"other_suffixes", "0018A45C4D1DEF81644B54AB7F969B88D65:1\n00D4F6E8FA6EECAD2A3AA415EEC418D38EC:2\n", kSuffix,
     std::nullopt},
    {"empty_body", "", kSuffix, std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(All, FindHibpCount, ::testing::ValuesIn(kRangeCases), core::testing::case_name);

// Ties the two functions together: the suffix must come out in a form the lookup accepts. The
// unrelated first line makes the search step over a line ending in CRLF before it matches.
TEST(FindHibpCount, FindsTheSuffixThatHashPartsGives) {
    const auto parts = hibp_hash_parts("password");
    const std::string body = "AAAA:1\r\n" + parts.suffix + ":77\r\n";
    EXPECT_EQ(find_hibp_count(body, parts.suffix), 77u);
}

}  // namespace
}  // namespace tarvek::core

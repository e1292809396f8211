/*
 * Checks UUID parsing, printing and generation through the public functions alone. Accepted
 * spellings are parsed and printed back, so one expected text covers both directions; refused ones
 * go through a second parameterized suite that only asks for some reason. The plain tests then pin
 * the exact wording and position of those reasons, and check new ids against replayed bytes and
 * the overload that takes no source.
 */
#include "core/uuid.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/testing/case_name.h"
#include "core/testing/fake_random.h"

namespace tarvek::core {
namespace {

constexpr std::string_view canonical = "6ba7b810-9dad-11d1-80b4-00c04fd430c8";

struct FormCase {
    std::string_view name;
    std::string_view text;
};

class ParseUuidForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(ParseUuidForms, ReadsAndWritesTheHyphenatedLowerCaseForm) {
    const auto id = parse_uuid(GetParam().text);
    // Stops here on failure, because the next line dereferences the result; the error is read only
    // when the assertion fails.
    ASSERT_TRUE(id) << id.error();
    EXPECT_EQ(uuid_to_string(*id), canonical);
}

const FormCase forms[] = {
    {"Hyphenated", "6ba7b810-9dad-11d1-80b4-00c04fd430c8"},
    {"UpperCase", "6BA7B810-9DAD-11D1-80B4-00C04FD430C8"},
    {"MixedCase", "6bA7b810-9DaD-11d1-80B4-00c04fD430c8"},
    {"Simple", "6ba7b8109dad11d180b400c04fd430c8"},
    {"Braced", "{6ba7b810-9dad-11d1-80b4-00c04fd430c8}"},
    {"Urn", "urn:uuid:6ba7b810-9dad-11d1-80b4-00c04fd430c8"},
};

INSTANTIATE_TEST_SUITE_P(All, ParseUuidForms, ::testing::ValuesIn(forms),
                         core::testing::case_name);

class ParseUuidErrors : public ::testing::TestWithParam<FormCase> {};

TEST_P(ParseUuidErrors, RefusesWithAReason) {
    const auto id = parse_uuid(GetParam().text);
    ASSERT_FALSE(id);
    EXPECT_FALSE(id.error().empty());
}

// Empty, ThirtyFiveCharacters and SpaceAround have lengths no form uses (0, 35 and 37). The others
// keep an accepted length, so their content must be what gets them refused: HyphenMisplaced is
// still 36 characters, with its first hyphen one place early.
const FormCase bad_forms[] = {
    {"Empty", ""},
    {"ThirtyFiveCharacters", "6ba7b810-9dad-11d1-80b4-00c04fd430c"},
    {"HyphenMisplaced", "6ba7b81-09dad-11d1-80b4-00c04fd430c8"},
    {"NonHexDigit", "6ba7b810-9dad-11d1-80b4-00c04fd430cg"},
    {"SimpleWithNonHex", "6ba7b8109dad11d180b400c04fd430c-"},
    {"ByteBeyondAscii", "6ba7b810-9dad-11d1-80b4-00c04fd430c\xe9"},
    {"UpperCaseUrnPrefix", "URN:UUID:6ba7b810-9dad-11d1-80b4-00c04fd430c8"},
    {"BracesMissingClose", "{6ba7b810-9dad-11d1-80b4-00c04fd430c8)"},
    {"SpaceAround", " 6ba7b810-9dad-11d1-80b4-00c04fd430c8"},
};

INSTANTIATE_TEST_SUITE_P(All, ParseUuidErrors, ::testing::ValuesIn(bad_forms),
                         core::testing::case_name);

// Each character of each form, spoilt in turn: the reason names that character, counted in the whole input.
TEST(ParseUuid, ReasonNamesTheFirstCharacterOutOfPlace) {
    const struct {
        std::string_view prefix, digits, suffix;
    } forms[] = {{"", canonical, ""}, {"", "6ba7b8109dad11d180b400c04fd430c8", ""}, {"{", canonical, "}"},
                 {"urn:uuid:", canonical, ""}};
    for (const auto& form : forms) {
        const bool hyphenated = form.digits.size() == 36;
        for (std::size_t i = 0; i < form.digits.size(); ++i) {
            std::string text = std::string(form.prefix) + std::string(form.digits) + std::string(form.suffix);
            // Zero-based index in the whole input, while the reason counts from 1: in the URN form
            // i = 8 gives at = 17, reported as character 18.
            const std::size_t at = form.prefix.size() + i;
            const bool hyphen_slot = hyphenated && (i == 8 || i == 13 || i == 18 || i == 23);
            // A hyphen is replaced by a valid hex digit, so only its position makes it wrong; g is
            // the first letter past the hex range.
            text[at] = hyphen_slot ? '0' : 'g';
            // A second fault further on must not be the one named.
            if (at + 1 < form.prefix.size() + form.digits.size()) text[at + 1] = 'x';
            const std::string where = std::to_string(at + 1);
            EXPECT_EQ(parse_uuid(text).error(),
                      hyphen_slot ? "invalid group separator at character " + where + ": expected `-`"
                                  : "invalid character at character " + where + ": expected a hexadecimal digit")
                << text;
        }
    }
}

TEST(ParseUuid, AcceptsNilAndAnyVersion) {
    EXPECT_EQ(parse_uuid("00000000-0000-0000-0000-000000000000").value(), Uuid{});
    EXPECT_TRUE(parse_uuid("ffffffff-ffff-ffff-ffff-ffffffffffff"));
}

// The lengths are 32 bare digits, 36 with hyphens, 38 with braces and 45 with the nine-character
// prefix.
TEST(ParseUuid, ReasonNamesTheLength) {
    EXPECT_EQ(parse_uuid("abc").error(), "invalid length: expected 32, 36, 38 or 45 characters, found 3");
}

// Replays fixed bytes so the version and variant bits can be checked against known input.
TEST(NewUuidV4, SetsVersionAndVariantBits) {
    // All ones show that fixed bits are cleared (ff becomes 4f and bf); all zeros show that they
    // are set (00 becomes 40 and 80).
    auto ones = testing::FakeRandom::repeating(0xFF);
    EXPECT_EQ(uuid_to_string(new_uuid_v4(ones)), "ffffffff-ffff-4fff-bfff-ffffffffffff");
    auto zeros = testing::FakeRandom::repeating(0x00);
    EXPECT_EQ(uuid_to_string(new_uuid_v4(zeros)), "00000000-0000-4000-8000-000000000000");
}

TEST(NewUuidV4, SystemIdsDiffer) {
    // A set drops duplicates, so a size of 100 means no id repeated.
    std::set<Uuid> seen;
    for (int i = 0; i < 100; ++i) seen.insert(new_uuid_v4());
    EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
}  // namespace tarvek::core

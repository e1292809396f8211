/*
 * Checks passwords in two ways. The property test builds many from the system generator and checks
 * length, permitted characters and the presence of each chosen class, whatever was drawn. The
 * scripted test feeds fixed 32-bit draws and expects an exact text, which pins the order of class
 * picks, fill and shuffle as well as the order inside the alphabets. A separate test covers the
 * fallback alphabet used when no class is chosen.
 */
#include "core/crypto/generator/password.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/testing/case_name.h"
#include "core/testing/fake_random.h"

namespace tarvek::core {
namespace {

PasswordOptions make(std::uint64_t length, bool upper, bool lower, bool numbers, bool symbols, bool clear) {
    return {.length = length, .uppercase = upper, .lowercase = lower, .numbers = numbers, .symbols = symbols,
            .exclude_ambiguous = clear};
}

bool any_of_chars(const std::string& text, std::string_view set) {
    return text.find_first_of(set) != std::string::npos;
}

struct PropertyCase {
    std::string_view name;
    PasswordOptions options;
    // Larger than `options.length` when more classes are chosen than characters asked for.
    std::size_t expected_length;
};

class BuildPasswordProperties : public ::testing::TestWithParam<PropertyCase> {};

// Many real draws per option set: every property must hold for each password.
TEST_P(BuildPasswordProperties, HoldForEveryDraw) {
    const auto& c = GetParam();
    const auto& o = c.options;
    // With no class chosen the builder falls back to the whole a-z, so the allowed set and the
    // look-alike check need a case of their own.
    const bool none = !o.uppercase && !o.lowercase && !o.numbers && !o.symbols;
    // The alphabets are written out again here, so an accidental change to those in the builder
    // fails the test.
    std::string allowed;
    if (o.uppercase) allowed += o.exclude_ambiguous ? "ABCDEFGHJKLMNPQRSTUVWXYZ" : "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    if (o.lowercase) allowed += o.exclude_ambiguous ? "abcdefghijkmnopqrstuvwxyz" : "abcdefghijklmnopqrstuvwxyz";
    if (o.numbers) allowed += o.exclude_ambiguous ? "23456789" : "0123456789";
    if (o.symbols) allowed += "!@#$%&*+-=";
    if (none) allowed = "abcdefghijklmnopqrstuvwxyz";

    const int rounds = c.expected_length > 100 ? 3 : 200;  // long ones cost a draw per character
    for (int round = 0; round < rounds; ++round) {
        const std::string password = build_password(o);
        ASSERT_EQ(password.size(), c.expected_length) << password;
        ASSERT_EQ(password.find_first_not_of(allowed), std::string::npos) << password;
        // Each of these lines reads as "if the class is chosen, one of its characters is present";
        // it holds even for the shortest passwords because the builder takes one from each class
        // first.
        ASSERT_TRUE(!o.uppercase || any_of_chars(password, "ABCDEFGHIJKLMNOPQRSTUVWXYZ")) << password;
        ASSERT_TRUE(!o.lowercase || any_of_chars(password, "abcdefghijklmnopqrstuvwxyz")) << password;
        ASSERT_TRUE(!o.numbers || any_of_chars(password, "0123456789")) << password;
        ASSERT_TRUE(!o.symbols || any_of_chars(password, "!@#$%&*+-=")) << password;
        // Left out when no class is chosen, because the fallback contains `l` even with
        // `exclude_ambiguous` set.
        ASSERT_TRUE(!o.exclude_ambiguous || none || !any_of_chars(password, "IOl01")) << password;
    }
}

// The short rows show the length being raised: four classes with length 0 give 4 characters, and
// three classes with length 2 give 3. With no class there is nothing to guarantee, so length 0
// gives an empty password.
const PropertyCase kPropertyCases[] = {
    {"page_editor_settings", make(18, true, true, true, true, true), 18},
    {"all_classes_length_zero", make(0, true, true, true, true, false), 4},
    {"three_classes_length_two", make(2, true, false, true, true, false), 3},
    {"uppercase_only", make(12, true, false, false, false, false), 12},
    {"uppercase_only_length_zero", make(0, true, false, false, false, false), 1},
    {"lowercase_clear", make(40, false, true, false, false, true), 40},
    {"digits_clear", make(40, false, false, true, false, true), 40},
    {"symbols_never_filtered", make(40, false, false, false, true, true), 40},
    {"no_class_length_zero", make(0, false, false, false, false, true), 0},
    {"no_class_uses_full_small_letters", make(64, false, false, false, false, true), 64},
    {"long_password", make(4096, true, true, true, true, false), 4096},
};
INSTANTIATE_TEST_SUITE_P(All, BuildPasswordProperties, ::testing::ValuesIn(kPropertyCases),
                         core::testing::case_name);

TEST(BuildPassword, NoClassStillDrawsTheLookAlikeLetterL) {
    // 26 choices per character over 64 * 50 draws: missing "l" would be a fault, not chance.
    bool seen = false;
    // Stops at the first `l` found, so the 50 rounds are only an upper limit.
    for (int round = 0; round < 50 && !seen; ++round) {
        seen = build_password(make(64, false, false, false, false, true)).find('l') != std::string::npos;
    }
    EXPECT_TRUE(seen);
}

struct ScriptCase {
    std::string_view name;
    PasswordOptions options;
    std::vector<std::uint32_t> draws;
    std::string_view expected;
};

class BuildPasswordScripted : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(BuildPasswordScripted, FollowsTheDrawOrder) {
    const auto& c = GetParam();
    auto source = testing::FakeRandom::scripted_draws(c.draws);
    EXPECT_EQ(build_password(c.options, source), c.expected);
    // Checks the number of draws as well as the text: a surplus draw in the script means that a
    // step was skipped or a rejection did not happen.
    EXPECT_TRUE(source.exhausted()) << "used " << source.used() << " of " << c.draws.size() << " draws";
}

// An index is the high half of draw * n. For the digit, 0xB3333334 * 10 is 7 * 2^32 + 8, which
// gives index 7 and a small low half that is accepted; 0xFFFFFFFF * 10 has the low half
// 0xFFFFFFF6, above the limit 0x9FFFFFFF, and is drawn again.
const ScriptCase kScriptCases[] = {
    // Capital T (19 of 26); a rejected draw, then digit 7; fill B (1 of 36); the shuffle swaps
    // positions 2 and 0 ("B7T"), a rejected draw, then 1 and 0 ("7BT").
    {"mandatory_fill_shuffle",
     make(3, true, false, true, false, false),
     {0xBB13B13C, 0xFFFFFFFF, 0xB3333334, 0x071C71C8, 0x00000000, 0xC0000000, 0x00000000},
     "7BT"},
    // Index 8 of the clear capitals is J, index 11 of the clear small letters is m, index 0 of
    // the clear digits is 2; the shuffle keeps every position.
    {"clear_alphabets_in_class_order",
     make(4, true, true, true, true, true),
     {0x55555556, 0x70A3D70B, 0x00000000, 0xE6666667, 0xC0000000, 0xAAAAAAAB, 0x80000000},
     "Jm2="},
    {"no_class_full_small_letters",
     make(2, false, false, false, false, true),
     {0x6C4EC4ED, 0xF6276277, 0x00000000},
     "zl"},
    {"no_class_length_zero_draws_nothing", make(0, false, false, false, false, false), {}, ""},
    {"single_character_needs_no_shuffle", make(1, false, false, false, true, false), {0x00000000}, "!"},
};
INSTANTIATE_TEST_SUITE_P(All, BuildPasswordScripted, ::testing::ValuesIn(kScriptCases), core::testing::case_name);

}  // namespace
}  // namespace tarvek::core

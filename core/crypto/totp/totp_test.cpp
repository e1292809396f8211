/*
 * Checks the code generator against published vectors and then against the ways people write
 * secrets. The tables drive one parameterised test each: codes by time, Base32 decoding, spellings
 * that must give the same code, and inputs that must fail with an exact message. The single tests
 * after them cover the remaining seconds, keys longer than an HMAC block and the clock entry
 * points, where fixed instants give exact codes and the real clock allows just a check of form and
 * range.
 */
#include "core/crypto/totp/totp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/testing/case_name.h"

namespace tarvek::core {
namespace {

// The ASCII seed "12345678901234567890" of RFC 4226 and RFC 6238, in Base32.
constexpr std::string_view kRfcSecret = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ";

struct TimeCase {
    std::string_view name;
    std::uint64_t time;
    std::string_view eight_digits;  // as published in RFC 6238 Appendix B (SHA-1)
};

class TotpRfc6238 : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TotpRfc6238, MatchesPublishedCodes) {
    const auto& c = GetParam();
    const auto six = totp_at(kRfcSecret, c.time, 30, 6);
    ASSERT_TRUE(six) << core_error_text(six.error());
    // Six digits are the same number modulo 10^6, so they equal the last six of the eight
    // published ones.
    EXPECT_EQ(six->code, c.eight_digits.substr(2));
    const auto eight = totp_at(kRfcSecret, c.time, 30, 8);
    ASSERT_TRUE(eight);
    EXPECT_EQ(eight->code, c.eight_digits);
}

// "07081804" starts with a zero at both lengths, as its six-digit form is "081804", so it also
// proves the padding. The last time no longer fits in 32 bits.
const TimeCase kTimeCases[] = {
    {"t59", 59, "94287082"},
    {"t1111111109", 1111111109, "07081804"},
    {"t1111111111", 1111111111, "14050471"},
    {"t1234567890", 1234567890, "89005924"},
    {"t2000000000", 2000000000, "69279037"},
    {"t20000000000", 20000000000ULL, "65353130"},
};
INSTANTIATE_TEST_SUITE_P(All, TotpRfc6238, ::testing::ValuesIn(kTimeCases), core::testing::case_name);

TEST(TotpHotp, MatchesRfc4226CountersZeroToNine) {
    // RFC 4226 Appendix D; a step of 1 second makes the time the counter.
    const std::string_view expected[] = {"755224", "287082", "359152", "969429", "338314",
                                         "254676", "287922", "162583", "399871", "520489"};
    for (std::uint64_t counter = 0; counter < 10; ++counter) {
        const auto code = totp_at(kRfcSecret, counter, 1, 6);
        ASSERT_TRUE(code);
        EXPECT_EQ(code->code, expected[counter]) << "counter " << counter;
    }
}

struct Base32Case {
    std::string_view name;
    std::string_view text;
    std::string_view bytes;
};

class Base32Rfc4648 : public ::testing::TestWithParam<Base32Case> {};

TEST_P(Base32Rfc4648, DecodesVector) {
    const auto& c = GetParam();
    const auto decoded = base32_decode(c.text);
    ASSERT_TRUE(decoded) << core_error_text(decoded.error());
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), c.bytes);
}

// Lengths that are not a multiple of eight characters leave spare bits, which must not become an
// extra byte: "MZXW6" is 25 bits, three bytes and one bit over. In the last case the characters
// after "=" would be errors if they were read.
const Base32Case kBase32Cases[] = {
    {"empty", "", ""},
    {"f", "MY======", "f"},
    {"fo", "MZXQ====", "fo"},
    {"foo", "MZXW6===", "foo"},
    {"foob", "MZXW6YQ=", "foob"},
    {"fooba", "MZXW6YTB", "fooba"},
    {"foobar", "MZXW6YTBOI======", "foobar"},
    {"unpadded", "MZXW6YTBOI", "foobar"},
    {"lower_case", "mzxw6ytboi", "foobar"},
    {"stops_at_first_equals", "MZXW6===!!01", "foo"},
};
INSTANTIATE_TEST_SUITE_P(All, Base32Rfc4648, ::testing::ValuesIn(kBase32Cases), core::testing::case_name);

struct SpellingCase {
    std::string_view name;
    std::string_view secret;
};

class TotpSecretSpelling : public ::testing::TestWithParam<SpellingCase> {};

TEST_P(TotpSecretSpelling, GivesTheCodeOfTheCanonicalSecret) {
    const auto expected = totp_at(kRfcSecret, 1111111109, 30, 6);
    const auto got = totp_at(GetParam().secret, 1111111109, 30, 6);
    ASSERT_TRUE(got) << core_error_text(got.error());
    EXPECT_EQ(got->code, expected->code);
}

// The no-break, figure and ideographic spaces take several bytes each in UTF-8, so they vanish
// only if whole code points are tested. The tail after "=" holds characters that are invalid in
// Base32.
const SpellingCase kSpellingCases[] = {
    {"lower_case", "gezdgnbvgy3tqojqgezdgnbvgy3tqojq"},
    {"blank_groups", "GEZD GNBV GY3T QOJQ GEZD GNBV GY3T QOJQ"},
    {"tabs_and_line_breaks", "GEZD\tGNBV\nGY3T\r\nQOJQ GEZDGNBVGY3TQOJQ"},
    {"no_break_spaces", "GEZD\u00A0GNBV\u2007GY3T\u3000QOJQGEZDGNBVGY3TQOJQ"},
    {"hyphens", "gezd-gnbv-gy3t-qojq-gezd-gnbv-gy3t-qojq"},
    {"surrounding_blanks", "  GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ \n"},
    {"tail_after_equals", "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ=0189_é"},
};
INSTANTIATE_TEST_SUITE_P(All, TotpSecretSpelling, ::testing::ValuesIn(kSpellingCases), core::testing::case_name);

TEST(NormalizeTotpSecret, KeepsNonAsciiLettersAndDropsOnlySeparators) {
    // The accented letter stays lower-case because just a to z are raised; it is kept so that
    // decoding can name it in an error.
    EXPECT_EQ(normalize_totp_secret(" ab-c\u2028é\u00A0z "), "ABCéZ");
}

struct ErrorCase {
    std::string_view name;
    std::string_view secret;
    std::string_view cause;
};

class TotpErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(TotpErrors, FailsWithTotpCause) {
    const auto& c = GetParam();
    const auto result = totp_at(c.secret, 59, 30, 6);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, CoreErrorKind::totp);
    EXPECT_EQ(result.error().cause, c.cause);
}

// The first five cases decode without error but yield no byte: one character carries 5 bits, too
// few for 8. The others pin which character the message names: the first bad one, shown whole when
// it has two bytes, or U+FFFD for a byte that is not UTF-8.
const ErrorCase kErrorCases[] = {
    {"empty", "", "Chave secreta TOTP vazia"},
    {"blanks_and_hyphen", " - ", "Chave secreta TOTP vazia"},
    {"single_character", "A", "Chave secreta TOTP vazia"},
    {"single_lower_case_character", "a", "Chave secreta TOTP vazia"},
    {"equals_first", "=ABC", "Chave secreta TOTP vazia"},
    {"digit_zero", "0", "Caractere Base32 inválido: 0"},
    {"digit_one", "1", "Caractere Base32 inválido: 1"},
    {"digit_eight", "8", "Caractere Base32 inválido: 8"},
    {"digit_nine_after_valid", "GEZD9", "Caractere Base32 inválido: 9"},
    {"underscore", "_", "Caractere Base32 inválido: _"},
    {"dot", "GE.ZD", "Caractere Base32 inválido: ."},
    {"accented_letter_whole", "é", "Caractere Base32 inválido: é"},
    {"non_latin_letter", "GE\u0416", "Caractere Base32 inválido: \u0416"},
    {"invalid_utf8_byte", "GE\xFF", "Caractere Base32 inválido: \uFFFD"},
};
INSTANTIATE_TEST_SUITE_P(All, TotpErrors, ::testing::ValuesIn(kErrorCases), core::testing::case_name);

TEST(TotpAt, SecondsLeftRunFromStepDownToOne) {
    // Second 60 opens a step, so the full 30 remain; 89 is 29 seconds into it, which leaves 1.
    // Zero never appears.
    EXPECT_EQ(totp_at(kRfcSecret, 60, 30, 6)->seconds_left, 30u);
    EXPECT_EQ(totp_at(kRfcSecret, 89, 30, 6)->seconds_left, 1u);
    EXPECT_EQ(totp_at(kRfcSecret, 0, 30, 6)->seconds_left, 30u);
}

// HMAC replaces a key longer than its 64-byte block with the key's hash. The 103 characters used
// for comparison carry 515 bits, which is 64 bytes and 3 dropped bits; a key cut at the block
// would make both codes equal.
TEST(TotpAt, HashesKeysLongerThanTheHmacBlock) {
    // 100 key bytes 0x00..0x63; expected codes from an independent HMAC-SHA1 implementation.
    constexpr std::string_view secret =
        "AAAQEAYEAUDAOCAJBIFQYDIOB4IBCEQTCQKRMFYYDENBWHA5DYPSAIJCEMSCKJRHFAUSUKZMFUXC6MBRGIZTINJWG44DSOR3HQ6T4P2AIFBEGR"
        "CFIZDUQSKKJNGE2TSPKBIVEU2UKVLFOWCZLJNVYXK6L5QGCYTD";
    EXPECT_EQ(totp_at(secret, 59, 30, 6)->code, "695482");
    // Its first 64 bytes alone (103 characters) give another code, so the key was not cut short.
    EXPECT_EQ(totp_at(secret.substr(0, 103), 59, 30, 6)->code, "602149");
}

TEST(TotpAtClock, ReadsWholeSecondsWithStep30AndSixDigits) {
    using namespace std::chrono;
    // The next second, 1111111110, is a multiple of 30 and opens a new step. Rounding the 999 ms
    // up would therefore give another code and 30 seconds left in place of 1.
    const system_clock::time_point now{seconds(1111111109) + milliseconds(999)};
    const auto code = totp_at_clock(kRfcSecret, now);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->code, "081804");
    EXPECT_EQ(code->seconds_left, 30 - 1111111109 % 30);
}

TEST(TotpAtClock, ClockBeforeEpochFailsBeforeTheSecretIsRead) {
    using namespace std::chrono;
    const system_clock::time_point before{-seconds(1)};
    // The second and third secrets would fail with errors of their own, so getting the clock error
    // for them proves the order of the checks.
    for (std::string_view secret : {kRfcSecret, std::string_view("0"), std::string_view("")}) {
        const auto result = totp_at_clock(secret, before);
        ASSERT_FALSE(result);
        EXPECT_EQ(core_error_text(result.error()), "Erro no TOTP: second time provided was later than self");
    }
}

// The code depends on the moment the test runs, so its digits cannot be compared with a fixed
// value.
TEST(CurrentTotp, ProducesSixDigitsForAValidSecret) {
    const auto code = current_totp(kRfcSecret);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->code.size(), 6u);
    EXPECT_GE(code->seconds_left, 1u);
    EXPECT_LE(code->seconds_left, 30u);
}

}  // namespace
}  // namespace tarvek::core

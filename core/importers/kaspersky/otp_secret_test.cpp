#include "core/importers/kaspersky/otp_secret.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace tarvek::core {
namespace {

struct Case {
    std::string_view name;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
    std::string_view text;
    std::optional<std::string> expected;
};

class ExtractOtpSecret : public ::testing::TestWithParam<Case> {};

TEST_P(ExtractOtpSecret, FindsTheSecret) { EXPECT_EQ(extract_otp_secret(GetParam().text), GetParam().expected); }

const Case cases[] = {
    {"otpauth_address", "otpauth://totp/x?secret=jbswy3dpehpk3pxp&issuer=X", "JBSWY3DPEHPK3PXP"},
    {"to_the_end", "secret=abcdefgh", "ABCDEFGH"},
    {"eight_bytes", "secret=abcdefgh&x", "ABCDEFGH"},
    {"seven_bytes_too_short", "secret=abcdefg&x", std::nullopt},
    {"empty_value", "secret=&abcdefghij", std::nullopt},
    {"no_marker", "JBSWY3DPEHPK3PXP", std::nullopt},
    {"marker_is_case_sensitive", "Secret=JBSWY3DPEHPK3PXP", std::nullopt},
    {"first_marker_wins", "secret=short&secret=LONGENOUGHSECRET", std::nullopt},
    {"stops_at_line_break", "secret=JBSWY3DPEHPK3PXP\nrest of my notes", "JBSWY3DPEHPK3PXP"},
    {"stops_at_blank", "secret=JBSWY3DPEHPK3PXP and more", "JBSWY3DPEHPK3PXP"},
    {"stops_at_unicode_space", "secret=JBSWY3DPEHPK3PXP\u00a0x", "JBSWY3DPEHPK3PXP"},
    {"blank_right_after_marker", "secret= JBSWY3DPEHPK3PXP", std::nullopt},
    {"full_upper_case_mapping", "secret=straßeab", "STRASSEAB"},
    // The length counts after upper-casing: two-byte "ŉ" becomes three-byte "ʼN".
    {"length_counted_after_mapping", "secret=abcdeŉ", "ABCDEʼN"},
};

INSTANTIATE_TEST_SUITE_P(All, ExtractOtpSecret, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The secret's ASCII is looked at a block at a time: whatever ends it, at any place of a block or of the
// tail, ends it there; a letter that is not ASCII goes on to the code-point rule.
TEST(ExtractOtpSecret, StopsWhereverTheEndFalls) {
    for (const std::string_view end : {"&", " ", "\t", "\n", "\v", "\f", "\r", "\u00a0", "\u3000"}) {
        for (std::size_t length = 8; length < 42; ++length) {
            const std::string secret(length, 'k');
            EXPECT_EQ(extract_otp_secret("secret=" + secret + std::string(end) + "more"), std::string(length, 'K'))
                << int(end[0]) << " after " << length;
        }
    }
    for (std::size_t length = 8; length < 42; ++length) {
        EXPECT_EQ(extract_otp_secret("secret=" + std::string(length, 'k') + "éa b"), std::string(length, 'K') + "ÉA")
            << length;
    }
}

}  // namespace
}  // namespace tarvek::core

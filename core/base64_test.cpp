/*
 * Runs the encoder and both decoders over the same inputs, so the vector and the secret-buffer
 * versions are held to one behaviour. One table gives byte strings with their exact encodings and
 * is checked in both directions; the other gives texts that must be refused. A last test compares
 * longer binary slices, whose lengths cover the three ways a final group can end.
 */
#include "core/base64.h"

#include <gtest/gtest.h>

#include <string>

#include "core/testing/case_name.h"

namespace tarvek::core {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

struct RoundTrip {
    const char* name;
    // Read as a C string, so a row cannot hold a zero byte; the binary test at the end covers that
    // value.
    const char* bytes;
    const char* text;
};

class Base64RoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(Base64RoundTrip, EncodesAndDecodesBack) {
    EXPECT_EQ(base64_encode(bytes_of(GetParam().bytes)), GetParam().text);
    const auto decoded = base64_decode(GetParam().text);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, bytes_of(GetParam().bytes));
    SecretBuffer into;
    ASSERT_TRUE(base64_decode_into(GetParam().text, into));
    EXPECT_EQ(into.view(), GetParam().bytes);
}

// RFC 4648 section 10, plus bytes that use "+" and "/".
const RoundTrip round_trips[] = {
    {"Empty", "", ""},
    {"OneByteTwoPads", "f", "Zg=="},
    {"TwoBytesOnePad", "fo", "Zm8="},
    {"ThreeBytesNoPad", "foo", "Zm9v"},
    {"FourBytes", "foob", "Zm9vYg=="},
    {"FiveBytes", "fooba", "Zm9vYmE="},
    {"SixBytes", "foobar", "Zm9vYmFy"},
    {"PlusAndSlash", "\xfb\xff\xbf", "+/+/"},
};
INSTANTIATE_TEST_SUITE_P(All, Base64RoundTrip, ::testing::ValuesIn(round_trips),
                         core::testing::case_name);

struct Refused {
    const char* name;
    // A view rather than a C string, because the NulByte row needs its zero counted in the length.
    std::string_view text;
};

class Base64DecodeRefuses : public ::testing::TestWithParam<Refused> {};

TEST_P(Base64DecodeRefuses, GivesNothing) {
    EXPECT_FALSE(base64_decode(GetParam().text).has_value());
    // Starts filled, so the check for empty shows that old contents are cleared even when the
    // length alone is refused.
    SecretBuffer into("left from before");
    EXPECT_FALSE(base64_decode_into(GetParam().text, into));
    EXPECT_TRUE(into.empty());
}

// In "Zh==", h is sextet 33 (100001): its low four bits belong to no byte and must be zero, so the
// text is refused. In "Z===" two pads are counted and the third "=" is looked up as data, which
// fails.
const Refused refused[] = {
    {"MissingPadding", "Zg"},
    {"OnePadWhereTwoBelong", "Zg="},
    {"LengthNotMultipleOfFour", "Zm9vY"},
    {"ExtraPaddingGroup", "Zm9v===="},
    {"ThreePads", "Z==="},
    {"PaddingInTheMiddle", "Zg==Zg=="},
    {"PadBeforeData", "Z=g="},
    {"OnlyPadding", "===="},
    {"TrailingBitsAfterOneByte", "Zh=="},
    {"TrailingBitsAfterTwoBytes", "Zm9="},
    {"Blank", "Zm9v Zg=="},
    {"LineBreak", "Zm9v\nZg=="},
    {"TrailingLineBreak", "Zm8=\n"},
    {"UrlSafeMinus", "-m9v"},
    {"UrlSafeUnderscore", "_m9v"},
    {"NonAscii", "Zm9\xc3"},
    {"NulByte", std::string_view("Zm9\0", 4)},
};
INSTANTIATE_TEST_SUITE_P(All, Base64DecodeRefuses, ::testing::ValuesIn(refused),
                         core::testing::case_name);

TEST(Base64, EveryByteValueSurvivesTheRoundTrip) {
    std::vector<std::uint8_t> all(256);
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint8_t>(i);
    // Lengths run 0, 37, 74 up to 222. As 37 leaves 1 when divided by 3, successive lengths end
    // with no pad, two pads and one pad in turn.
    for (std::size_t length = 0; length <= all.size(); length += 37) {
        const auto slice = std::span(all).first(length);
        const auto decoded = base64_decode(base64_encode(slice));
        ASSERT_TRUE(decoded.has_value());
        EXPECT_TRUE(std::ranges::equal(*decoded, slice));
        SecretBuffer into;
        ASSERT_TRUE(base64_decode_into(base64_encode(slice), into));
        // Where char is signed, byte 0x80 reads as -128, so it is cast before being compared with
        // 128.
        EXPECT_TRUE(std::ranges::equal(into.view(), slice, [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; }));
    }
}

}  // namespace
}  // namespace tarvek::core

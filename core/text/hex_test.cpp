/*
 * Checks hexadecimal writing in both cases, and reading at the edges of each digit range.
 */
#include "core/text/hex.h"

#include <gtest/gtest.h>

#include <array>

namespace tarvek::core {
namespace {

TEST(Hex, WritesTwoDigitsPerByteHighNibbleFirstInTheCaseAsked) {
    // 0x0f and 0xa0 would come out as f0 and 0a if the nibbles were swapped.
    const std::array<std::uint8_t, 5> bytes{0x00, 0x0f, 0xa0, 0x5c, 0xff};
    // The leading x shows that digits are appended, not assigned.
    std::string lower = "x";
    append_hex(lower, bytes);
    EXPECT_EQ(lower, "x000fa05cff");
    std::string upper;
    append_hex(upper, bytes, HexCase::upper);
    EXPECT_EQ(upper, "000FA05CFF");
}

TEST(Hex, DigitValuesTakeBothCasesAndNothingBesideTheRanges) {
    // '/' and ':' enclose the decimal digits, '@' and 'G' the capitals, '`' and 'g' the small
    // letters.
    const struct {
        char c;
        int value;
    } cases[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15}, {'/', -1}, {':', -1},
                 {'@', -1}, {'G', -1}, {'`', -1}, {'g', -1}, {' ', -1}, {'\0', -1}, {'\xc3', -1}};
    for (const auto& [c, value] : cases) EXPECT_EQ(hex_digit_value(c), value) << static_cast<int>(c);
}

}  // namespace
}  // namespace tarvek::core

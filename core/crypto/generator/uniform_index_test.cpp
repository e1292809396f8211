#include "core/crypto/generator/uniform_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/testing/case_name.h"
#include "core/testing/fake_random.h"

namespace tarvek::core {
namespace {

struct IndexCase {
    std::string_view name;
    std::uint64_t n;
    std::vector<std::uint32_t> draws;  // the last one is accepted, all before it rejected
    std::uint64_t index;
};

class UniformIndex : public ::testing::TestWithParam<IndexCase> {};

TEST_P(UniformIndex, KeepsHighHalfAndRejectsLowHalfAboveZone) {
    const auto& c = GetParam();
    auto source = testing::FakeRandom::scripted_draws(c.draws);
    EXPECT_EQ(uniform_index(source, c.n), c.index);
    EXPECT_TRUE(source.exhausted()) << "used " << source.used() << " of " << c.draws.size() << " draws";
}

const IndexCase kCases[] = {
    {"zero_draw_gives_zero", 10, {0x00000000}, 0},
    {"half_range_gives_middle", 10, {0x80000000}, 5},
    {"high_half_of_product", 10, {0x1999999A}, 1},
    {"above_zone_is_drawn_again", 10, {0xFFFFFFFF, 0x00000000}, 0},
    // n = 3: zone is 0xBFFFFFFF; a low half equal to it is kept, one above it is not,
    // although an exact largest-multiple bound would keep 0x40000000.
    {"low_half_equal_to_zone_is_kept", 3, {0x95555555}, 1},
    {"low_half_just_above_zone_is_rejected", 3, {0x40000000, 0x95555556, 0x55555556}, 1},
    // Powers of two reject half the draws: 2^20 * 2048 has low half 2^31.
    {"power_of_two_rejects_half", 2048, {0x00100000, 0x00200000}, 1},
    {"last_word", 2048, {0xFFE00000}, 2047},
    {"single_choice", 1, {0x80000000, 0x7FFFFFFF}, 0},
    {"number_range_top", 89, {0xFD1FA3F5}, 88},
};
INSTANTIATE_TEST_SUITE_P(All, UniformIndex, ::testing::ValuesIn(kCases), core::testing::case_name);

TEST(UniformIndexWide, UsesEightByteDrawsAbove32Bits) {
    // n = 2^33: zone = 2^63 - 1; v = 2^62 gives product 2^95, index 2^31, low half 0.
    auto source = testing::FakeRandom::scripted({0, 0, 0, 0, 0, 0, 0, 0x40});
    EXPECT_EQ(uniform_index(source, std::uint64_t{1} << 33), std::uint64_t{1} << 31);
    EXPECT_EQ(source.used(), 8u);
}

TEST(UniformIndexWide, RejectsAboveZoneWith64BitHalves) {
    // n = 3 * 2^32: zone = 0xBFFFFFFFFFFFFFFF; v = 2^30 gives low half 0xC000000000000000 and is
    // drawn again; v = 2^63 then gives index 3 * 2^31.
    auto source = testing::FakeRandom::scripted({0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80});
    EXPECT_EQ(uniform_index(source, std::uint64_t{3} << 32), std::uint64_t{3} << 31);
    EXPECT_EQ(source.used(), 16u);
}

}  // namespace
}  // namespace tarvek::core

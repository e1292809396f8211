/*
 * Tests the system generator by inequality, as its output is unpredictable, and the batching
 * against a scripted source.
 */
#include "core/random.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <vector>

#include "core/testing/fake_random.h"

namespace tarvek::core {
namespace {

TEST(RandomBytes, FillsLargeBuffersAndDiffersBetweenCalls) {
    std::array<std::uint8_t, 4096> a{};
    std::array<std::uint8_t, 4096> b{};
    random_bytes(a);
    system_random().fill(b);
    EXPECT_NE(a, b);
    // Still being all zeros would mean the buffer was never filled; 4096 random zero bytes are
    // practically impossible.
    EXPECT_NE(a, decltype(a){});
}

TEST(BatchedRandom, HandsOutTheSourceBytesInOrderAWholeBatchAtATime) {
    std::vector<std::uint8_t> script(20);
    std::iota(script.begin(), script.end(), std::uint8_t{0});
    auto source = testing::FakeRandom::scripted(script);
    BatchedRandom batched(source, 5);
    std::vector<std::uint8_t> drawn;
    // The second draw takes 2 old bytes and 1 new, the third 4 and 3, so both cross a refill.
    for (const std::size_t size : {3, 3, 7, 1}) {
        std::vector<std::uint8_t> out(size);
        batched.fill(out);
        drawn.insert(drawn.end(), out.begin(), out.end());
    }
    EXPECT_EQ(drawn, std::vector<std::uint8_t>(script.begin(), script.begin() + 14));
    EXPECT_EQ(source.used(), 15u) << "three batches of five";
}

}  // namespace
}  // namespace tarvek::core

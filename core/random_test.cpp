#include "core/random.h"

#include <gtest/gtest.h>

#include <array>

namespace tarvek::core {
namespace {

TEST(RandomBytes, FillsLargeBuffersAndDiffersBetweenCalls) {
    std::array<std::uint8_t, 4096> a{};
    std::array<std::uint8_t, 4096> b{};
    random_bytes(a);
    system_random().fill(b);
    EXPECT_NE(a, b);
    EXPECT_NE(a, decltype(a){});
}

}  // namespace
}  // namespace tarvek::core

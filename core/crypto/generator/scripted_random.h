#pragma once
// Test support: a RandomSource that hands out a fixed script of 32-bit draws, little-endian,
// and fails the running test when a draw is asked for beyond the script.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/random.h"

namespace tarvek::core {

class ScriptedRandom final : public RandomSource {
public:
    explicit ScriptedRandom(std::vector<std::uint32_t> draws) : draws_(std::move(draws)) {}

    void fill(std::span<std::uint8_t> out) override {
        ASSERT_EQ(out.size(), 4u) << "only 32-bit draws are scripted";
        ASSERT_LT(next_, draws_.size()) << "draw " << next_ + 1 << " is beyond the script";
        const std::uint32_t v = draws_[next_++];
        for (std::size_t i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }

    std::size_t used() const { return next_; }
    bool exhausted() const { return next_ == draws_.size(); }

private:
    std::vector<std::uint32_t> draws_;
    std::size_t next_ = 0;
};

}  // namespace tarvek::core

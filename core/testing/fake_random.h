#pragma once
// Test support: the one stand-in for the system generator. It hands out fixed bytes, counting bytes
// or a script (of bytes, or of 32-bit draws little-endian), and fails the running test when a script
// is overrun or a scripted draw has another width.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "core/random.h"

namespace tarvek::core::testing {

class FakeRandom final : public RandomSource {
public:
    // Every byte is `value`.
    static FakeRandom repeating(std::uint8_t value) { return FakeRandom(Mode::repeating, value, {}, 1); }
    // Bytes 0, 1, 2, … wrapping after 255: sixteen 16-byte identifiers in a row are distinct.
    static FakeRandom counting() { return FakeRandom(Mode::counting, 0, {}, 1); }
    // Exactly these bytes, in order, whatever the size of each draw.
    static FakeRandom scripted(std::vector<std::uint8_t> bytes) {
        return FakeRandom(Mode::scripted, 0, std::move(bytes), 1);
    }
    // 32-bit draws, each written little-endian; only draws of four bytes are allowed.
    static FakeRandom scripted_draws(const std::vector<std::uint32_t>& draws) {
        std::vector<std::uint8_t> bytes;
        for (const std::uint32_t v : draws)
            for (std::size_t i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return FakeRandom(Mode::scripted, 0, std::move(bytes), 4);
    }

    void fill(std::span<std::uint8_t> out) override {
        switch (mode_) {
            case Mode::repeating:
                for (auto& b : out) b = value_;
                return;
            case Mode::counting:
                for (auto& b : out) b = value_++;
                return;
            case Mode::scripted:
                if (width_ != 1) {
                    ASSERT_EQ(out.size(), width_) << "only " << 8 * width_ << "-bit draws are scripted";
                }
                ASSERT_LE(next_ + out.size(), script_.size()) << "draw " << used() + 1 << " is beyond the script";
                for (auto& b : out) b = script_[next_++];
                return;
        }
    }

    // Scripted bytes (or scripted 32-bit draws) handed out so far.
    std::size_t used() const { return next_ / width_; }
    bool exhausted() const { return next_ == script_.size(); }

private:
    enum class Mode { repeating, counting, scripted };
    FakeRandom(Mode mode, std::uint8_t value, std::vector<std::uint8_t> script, std::size_t width)
        : mode_(mode), value_(value), script_(std::move(script)), width_(width) {}

    Mode mode_;
    std::uint8_t value_;
    std::vector<std::uint8_t> script_;
    std::size_t width_;
    std::size_t next_ = 0;
};

}  // namespace tarvek::core::testing

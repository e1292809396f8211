#include "core/text/byte_blocks.h"

#include <gtest/gtest.h>

#include <array>

#include "core/text/unicode.h"

namespace tarvek::core {
namespace {

// Every byte value at every place of a block, among bytes that match nothing: each mask has exactly the
// bit of that place, and only when the byte rule says so.
TEST(ByteBlocks, MasksMatchTheByteRulesAtEveryPlace) {
    for (unsigned value = 0; value < 256; ++value) {
        const auto c = static_cast<char>(value);
        for (std::size_t place = 0; place < byte_blocks::block; ++place) {
            std::array<char, byte_blocks::block> bytes;
            bytes.fill('x');
            bytes[place] = c;
            const std::uint32_t bit = std::uint32_t{1} << place;
            EXPECT_EQ(byte_blocks::equal(bytes.data(), ','), value == ',' ? bit : 0) << value << "@" << place;
            EXPECT_EQ(byte_blocks::high(bytes.data()), value >= 0x80 ? bit : 0) << value << "@" << place;
            EXPECT_EQ(byte_blocks::controls(bytes.data()), value < 0x20 ? bit : 0) << value << "@" << place;
            EXPECT_EQ(byte_blocks::ascii_white_space(bytes.data()),
                      value < 0x80 && is_ascii_white_space(static_cast<unsigned char>(value)) ? bit : 0)
                << value << "@" << place;
        }
    }
}

}  // namespace
}  // namespace tarvek::core

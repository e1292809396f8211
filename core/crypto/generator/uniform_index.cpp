/*
 * Turns random bytes into an unbiased index below n: the high half of draw * n is the index, and a
 * low half above `zone` causes a new draw.
 */
#include "core/crypto/generator/uniform_index.h"

#include <array>
#include <bit>
#include <cassert>

namespace tarvek::core {

namespace {

template <class Word>
Word draw(RandomSource& source) {
    std::array<std::uint8_t, sizeof(Word)> bytes{};
    source.fill(bytes);
    Word value = 0;
    // Cast before shifting, since a byte promoted to int cannot be shifted by up to 56.
    for (std::size_t i = 0; i < bytes.size(); ++i) value |= static_cast<Word>(bytes[i]) << (8 * i);
    return value;
}

}  // namespace

std::uint64_t uniform_index(RandomSource& source, std::uint64_t n) {
    assert(n >= 1);
    if (n <= UINT32_MAX) {
        const auto n32 = static_cast<std::uint32_t>(n);
        // For n = 10 this is 0x9FFFFFFF, which leaves each index exactly 2^28 accepted draws.
        const std::uint32_t zone = (n32 << std::countl_zero(n32)) - 1;
        for (;;) {
            const std::uint64_t product = static_cast<std::uint64_t>(draw<std::uint32_t>(source)) * n32;
            if (static_cast<std::uint32_t>(product) <= zone) return product >> 32;
        }
    }
    const std::uint64_t zone = (n << std::countl_zero(n)) - 1;
    for (;;) {
        const unsigned __int128 product = static_cast<unsigned __int128>(draw<std::uint64_t>(source)) * n;
        if (static_cast<std::uint64_t>(product) <= zone) return static_cast<std::uint64_t>(product >> 64);
    }
}

}  // namespace tarvek::core

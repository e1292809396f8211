#pragma once
// Bytes looked at a block at a time through masks, bit i standing for byte i of the block: sixteen at a
// time with SSE2, eight-byte words elsewhere. The scans of CSV and JSON text and the UTF-8 check use them.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarvek::core::byte_blocks {

// A word with every byte set to c, for the scans that work eight bytes at a time.
constexpr std::uint64_t every_byte(unsigned char c) { return 0x0101010101010101u * c; }

#if defined(__SSE2__)
inline constexpr std::size_t block = 16;

inline __m128i load(const char* bytes) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)); }

// The bytes of the block at `bytes` equal to c.
inline std::uint32_t equal(const char* bytes, char c) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(load(bytes), _mm_set1_epi8(c))));
}

// The bytes of the block at `bytes` that are not ASCII (0x80 and above).
inline std::uint32_t high(const char* bytes) { return static_cast<std::uint32_t>(_mm_movemask_epi8(load(bytes))); }

// The bytes of the block at `bytes` that are ASCII white space: tab to carriage return, and blank.
inline std::uint32_t ascii_white_space(const char* bytes) {
    const __m128i loaded = load(bytes);
    const __m128i from_tab = _mm_sub_epi8(loaded, _mm_set1_epi8('\t'));  // tab .. carriage return: 0 .. 4
    const __m128i controls = _mm_cmpeq_epi8(_mm_min_epu8(from_tab, _mm_set1_epi8('\r' - '\t')), from_tab);
    const __m128i blanks = _mm_cmpeq_epi8(loaded, _mm_set1_epi8(' '));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_or_si128(controls, blanks)));
}

// The bytes of the block at `bytes` that are control characters U+0000 to U+001F.
inline std::uint32_t controls(const char* bytes) {
    const __m128i loaded = load(bytes);
    return static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(loaded, _mm_set1_epi8(0x1F)), loaded)));
}
#else
inline constexpr std::size_t block = 8;

inline std::uint64_t load(const char* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

// One bit per byte from the high bits of a word's bytes.
constexpr std::uint32_t gather_high_bits(std::uint64_t word) {
    return static_cast<std::uint32_t>((((word & every_byte(0x80)) >> 7) * 0x0102040810204080u) >> 56);
}

inline std::uint32_t equal(const char* bytes, char c) {
    const std::uint64_t x = load(bytes) ^ every_byte(static_cast<unsigned char>(c));
    const std::uint64_t nonzero = ((x & every_byte(0x7F)) + every_byte(0x7F)) | x;
    return gather_high_bits(~nonzero);
}

inline std::uint32_t high(const char* bytes) { return gather_high_bits(load(bytes)); }

inline std::uint32_t ascii_white_space(const char* bytes) {
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < block; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        mask |= static_cast<std::uint32_t>(c == ' ' || (c >= '\t' && c <= '\r')) << i;
    }
    return mask;
}

inline std::uint32_t controls(const char* bytes) {
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < block; ++i) mask |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]) < 0x20) << i;
    return mask;
}
#endif

}  // namespace tarvek::core::byte_blocks

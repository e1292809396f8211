/*
 * Trims white space and changes letter case in UTF-8 text. Case mapping first asks whether the
 * text is all ASCII: if so, a fold working eight bytes at a time does the job, otherwise the text
 * is repaired to valid UTF-8 and handed to ICU. Trimming decodes code points only where it meets a
 * non-ASCII byte, and returns a view into the caller's text, which must outlive it.
 */
#include "core/text/unicode.h"

#include <unicode/uchar.h>
#include <unicode/ucasemap.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "core/text/byte_blocks.h"
#include "core/text/utf8.h"

namespace tarvek::core {

bool is_white_space(char32_t code_point) { return u_isUWhiteSpace(static_cast<UChar32>(code_point)) != 0; }

std::string_view detail::trim_white_space_at_ends(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    std::size_t begin = 0;
    while (begin < text.size()) {
        if (byte(begin) < 0x80) {
            if (!is_ascii_white_space(byte(begin))) break;
            ++begin;
            continue;
        }
        std::size_t next = begin;
        const auto cp = decode_utf8_at(text, next);
        // Malformed bytes are not white space: they end the trimming and stay in the result.
        if (!cp || !is_white_space(*cp)) break;
        begin = next;
    }
    std::size_t end = text.size();
    // Stopping at `begin` makes text of nothing but white space come out empty.
    while (end > begin) {
        if (byte(end - 1) < 0x80) {
            if (!is_ascii_white_space(byte(end - 1))) break;
            --end;
            continue;
        }
        // Step back to the start of the last code point.
        std::size_t start = end - 1;
        while (start > begin && (byte(start) & 0xC0) == 0x80) --start;
        std::size_t next = start;
        const auto cp = decode_utf8_at(text, next);
        // The decoded character must reach exactly to `end`. In "a\xC2\xA0\x80" the step back
        // lands on C2, which decodes as a no-break space but leaves the stray 80 over, so nothing
        // is trimmed.
        if (!cp || next != end || !is_white_space(*cp)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

namespace {

using CaseFunction = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t, UErrorCode*);

// Runs one ICU case function over the repaired text; if ICU fails, the repaired text comes back
// with its case unchanged.
std::string map_case(std::string_view text, CaseFunction function) {
    const std::string input = sanitize_utf8(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(ucasemap_open("", 0, &status), &ucasemap_close);
    if (U_FAILURE(status)) return input;
    // A mapping can lengthen the text, so some room is added; when that is too little, ICU reports
    // the length it needs and the second attempt uses it.
    std::string out(input.size() + 16, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        // ICU functions do nothing when entered with a failure status, so the overflow of the
        // first attempt must be cleared.
        status = U_ZERO_ERROR;
        const int32_t length = function(map.get(), out.data(), static_cast<int32_t>(out.size()), input.data(),
                                        static_cast<int32_t>(input.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.assign(static_cast<std::size_t>(length), '\0');
            continue;
        }
        if (U_FAILURE(status)) return input;
        out.resize(static_cast<std::size_t>(length));
        return out;
    }
    return input;
}

bool is_ascii(std::string_view text) {
    std::size_t pos = 0;
    // Only whole blocks are loaded, so no read passes the end; the loop below takes the remaining
    // bytes.
    for (; pos + byte_blocks::block <= text.size(); pos += byte_blocks::block)
        if (byte_blocks::high(text.data() + pos) != 0) return false;
    for (; pos < text.size(); ++pos)
        if (static_cast<unsigned char>(text[pos]) >= 0x80) return false;
    return true;
}

}  // namespace

// ASCII text maps as the letters A to Z alone would: no case map needed.
std::string to_lower_full(std::string_view text) {
    return is_ascii(text) ? ascii_lower(text) : map_case(text, &ucasemap_utf8ToLower);
}
std::string to_upper_full(std::string_view text) {
    return is_ascii(text) ? ascii_upper(text) : map_case(text, &ucasemap_utf8ToUpper);
}

namespace {

using byte_blocks::every_byte;

// Flips the case bit (0x20) of the bytes from `first` to `last`; every other byte stays.
std::string fold_ascii_case(std::string_view text, char first, char last) {
    std::string out(text);
    std::size_t pos = 0;
    for (; pos + 8 <= out.size(); pos += 8) {
        std::uint64_t word;
        // memcpy reads the word at any alignment. Byte order does not matter, since every byte is
        // treated alike.
        std::memcpy(&word, out.data() + pos, sizeof word);
        // Per byte, on its low seven bits (no carry crosses a byte): the high bit says ">= first" and
        // "> last"; bytes that had their own high bit set are no letters.
        const std::uint64_t low = word & every_byte(0x7F);
        // For 'A' to 'Z' the addends are 0x3F and 0x25. 'C' (0x43) gives 0x82 and 0x68: the first
        // high bit is set, the second clear, so it is a letter. '[' (0x5B) gives 0x80 in the
        // second sum and is left out.
        const std::uint64_t from_first = low + every_byte(static_cast<std::uint8_t>(0x80 - first));
        const std::uint64_t past_last = low + every_byte(static_cast<std::uint8_t>(0x7F - last));
        const std::uint64_t letters = from_first & ~past_last & ~word & every_byte(0x80);
        // Each letter's mark 0x80 moved down two places is 0x20, the case bit.
        word ^= letters >> 2;
        std::memcpy(out.data() + pos, &word, sizeof word);
    }
    for (; pos < out.size(); ++pos) {
        if (out[pos] >= first && out[pos] <= last) out[pos] = static_cast<char>(out[pos] ^ 0x20);
    }
    return out;
}

}  // namespace

// Flipping the bit works in both directions, so the range alone decides between lower and upper
// case.
std::string ascii_lower(std::string_view text) { return fold_ascii_case(text, 'A', 'Z'); }

std::string ascii_upper(std::string_view text) { return fold_ascii_case(text, 'a', 'z'); }

}  // namespace tarvek::core

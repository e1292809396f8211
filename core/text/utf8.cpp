/*
 * Decodes, checks, encodes and repairs UTF-8. One strict decoder sets the rule for what is valid;
 * the validity check adds a fast way past ASCII, and the repair calls the decoder in two passes,
 * first to measure and then to write. Both rely on the position staying put when decoding fails.
 */
#include "core/text/utf8.h"

#include <bit>
#include <cstdint>

#include "core/text/byte_blocks.h"

namespace tarvek::core {

std::optional<char32_t> decode_utf8_at(std::string_view text, std::size_t& pos) {
    if (pos >= text.size()) return std::nullopt;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    // C0 and C1 could only begin overlong forms, and F5 and above only values past U+10FFFF, so
    // they are refused along with stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    // Checked before any continuation byte is read, so a sequence cut off by the end is never read
    // past it.
    if (pos + length > text.size()) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        // Each continuation byte adds six bits: C2 A9 starts with 2 and becomes 0x80 | 0x29 =
        // 0xA9.
        value = (value << 6) | (next & 0x3F);
    }
    // The minimum catches overlong forms that the lead byte lets through: E0 80 AF yields 0x2F,
    // below 0x800.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    pos += length;
    return value;
}

bool is_valid_utf8(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Runs of ASCII, the common case, a block at a time.
        if (pos + byte_blocks::block <= text.size()) {
            const std::uint32_t high = byte_blocks::high(text.data() + pos);
            if (high == 0) {
                pos += byte_blocks::block;
                continue;
            }
            // The lowest set bit is the first non-ASCII byte: a mask of 0b1000 skips three bytes,
            // and decoding starts at the fourth.
            pos += static_cast<std::size_t>(std::countr_zero(high));
        } else if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;  // ASCII bytes of a short tail need no decoding either
            continue;
        }
        if (!decode_utf8_at(text, pos)) return false;
    }
    return true;
}

// The value is not checked here, so the caller must pass a valid scalar value. U+FFFD takes the
// three-byte branch and becomes EF BF BD.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string sanitize_utf8(std::string_view text) {
    // Sized before it is filled: a text that grew would leave its first buffer behind unwiped, and a
    // request's body may hold a secret.
    std::size_t size = 0;
    // This pass must advance just as the writing pass below does, or the reserved size would be
    // wrong. "a\xE2\x82" counts 1 + 3 + 3 = 7, since each byte of the truncated sequence is
    // replaced by itself.
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        if (decode_utf8_at(text, pos)) {
            size += pos - start;
        } else {
            size += 3;  // U+FFFD
            // The failed decode left `pos` alone; without this step the loop would never end.
            ++pos;
        }
    }
    std::string out;
    out.reserve(size);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        if (decode_utf8_at(text, pos)) {
            out.append(text.substr(start, pos - start));
        } else {
            append_utf8(out, 0xFFFD);
            ++pos;
        }
    }
    return out;
}

std::string_view drop_byte_order_mark(std::string_view text) {
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    // A partial mark does not match and stays; of two marks in a row, the second stays.
    return text.starts_with(mark) ? text.substr(mark.size()) : text;
}

}  // namespace tarvek::core

#include "core/base64.h"

#include <array>


namespace tarvek::core {
namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t not_in_alphabet = 0xff;

constexpr std::array<std::uint8_t, 256> make_decode_table() {
    std::array<std::uint8_t, 256> table{};
    table.fill(not_in_alphabet);
    for (std::size_t i = 0; i < alphabet.size(); ++i) table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
    return table;
}
constexpr auto decode_table = make_decode_table();

std::uint8_t sextet(char c) { return decode_table[static_cast<unsigned char>(c)]; }

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.resize((bytes.size() + 2) / 3 * 4);
    char* to = out.data();
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        to[0] = alphabet[group >> 18];
        to[1] = alphabet[(group >> 12) & 63];
        to[2] = alphabet[(group >> 6) & 63];
        to[3] = alphabet[group & 63];
        to += 4;
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 0) return out;
    const std::uint32_t group = (std::uint32_t{bytes[i]} << 16) | (rest == 2 ? std::uint32_t{bytes[i + 1]} << 8 : 0);
    to[0] = alphabet[group >> 18];
    to[1] = alphabet[(group >> 12) & 63];
    to[2] = rest == 2 ? alphabet[(group >> 6) & 63] : '=';
    to[3] = '=';
    return out;
}

namespace {

// The "=" at the end of a text whose length is a multiple of 4: none, one or two.
std::size_t padding_of(std::string_view text) {
    if (text.empty() || text.back() != '=') return 0;
    return text[text.size() - 2] == '=' ? 2 : 1;
}

// The number of bytes text decodes to, when its length allows any.
std::optional<std::size_t> decoded_size(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    return text.size() / 4 * 3 - padding_of(text);
}

// Decodes text into out. False when text is refused.
bool decode_to(std::string_view text, std::uint8_t* out) {
    const std::size_t padding = padding_of(text);
    const std::size_t data_chars = text.size() - padding;
    const std::size_t whole_groups = data_chars / 4;
    std::uint8_t* to = out;
    for (std::size_t g = 0; g < whole_groups; ++g) {
        const char* from = text.data() + g * 4;
        const std::uint8_t a = sextet(from[0]), b = sextet(from[1]), c = sextet(from[2]), d = sextet(from[3]);
        // Sextets are below 64; the marker of a character outside the alphabet has the top bits set.
        if (((a | b | c | d) & 0xc0) != 0) return false;  // "=" before the padding lands here too
        const std::uint32_t group = (std::uint32_t{a} << 18) | (std::uint32_t{b} << 12) | (std::uint32_t{c} << 6) | d;
        to[0] = static_cast<std::uint8_t>(group >> 16);
        to[1] = static_cast<std::uint8_t>(group >> 8);
        to[2] = static_cast<std::uint8_t>(group);
        to += 3;
    }
    std::uint32_t group = 0;
    for (std::size_t i = whole_groups * 4; i < data_chars; ++i) {
        const std::uint8_t value = sextet(text[i]);
        if (value == not_in_alphabet) return false;
        group = (group << 6) | value;
    }
    // The last group holds 2 data characters (one byte, 4 unused bits) or 3 (two bytes, 2 unused bits).
    if (padding == 2) {
        if ((group & 0x0f) != 0) return false;
        to[0] = static_cast<std::uint8_t>(group >> 4);
    } else if (padding == 1) {
        if ((group & 0x03) != 0) return false;
        to[0] = static_cast<std::uint8_t>(group >> 10);
        to[1] = static_cast<std::uint8_t>(group >> 2);
    }
    return true;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
    const auto size = decoded_size(text);
    if (!size) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.resize(*size);
    if (!decode_to(text, out.data())) return std::nullopt;
    return out;
}

bool base64_decode_into(std::string_view text, SecretBuffer& out) {
    out.clear();
    const auto size = decoded_size(text);
    if (!size) return false;
    out.resize_to_fill(*size);  // every byte is decoded into, or wiped below
    if (decode_to(text, reinterpret_cast<std::uint8_t*>(out.data()))) return true;
    out.clear();
    return false;
}

}  // namespace tarvek::core

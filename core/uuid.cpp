/*
 * Parses, prints and generates UUIDs. Parsing picks the accepted form by length, strips braces or
 * URN prefix, and tries a single pass without branches on each digit; only when that fails does a
 * slower scan look for the first wrong character and word the error. Printing always gives the
 * lower-case hyphenated form. New ids are random bytes with the version and variant bits set over
 * them.
 */
#include "core/uuid.h"

#include <array>
#include <optional>
#include <span>

#include "core/secret_buffer.h"
#include "core/text/hex.h"

namespace tarvek::core {

namespace {

constexpr std::string_view urn_prefix = "urn:uuid:";

// Every byte's digit value, -1 for a byte that is no digit.
constexpr auto digit_values = [] {
    // Built at compile time from hex_digit_value, so the table and the slow scan agree on what a
    // digit is.
    std::array<std::int8_t, 256> values{};
    for (int c = 0; c < 256; ++c) values[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(hex_digit_value(static_cast<char>(c)));
    return values;
}();

// Where each byte's two digits start, with and without the hyphens.
constexpr std::array<std::uint8_t, 16> hyphenated_digits = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
constexpr std::array<std::uint8_t, 16> plain_digits = {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30};

// The id when every digit and separator is in place: one pass, no reason to build. A vault's every item
// has one.
std::optional<Uuid> read_well_formed(std::string_view text, bool hyphenated) {
    Uuid id;
    // Nothing checks bounds here: the text must have 36 characters with hyphens or 32 without, as
    // parse_uuid ensures by its length cases.
    const auto& at = hyphenated ? hyphenated_digits : plain_digits;
    // XOR gives zero only for equal characters, so any wrong separator leaves a bit in `bad`.
    int bad = hyphenated ? (text[8] ^ '-') | (text[13] ^ '-') | (text[18] ^ '-') | (text[23] ^ '-') : 0;
    for (std::size_t b = 0; b < id.bytes.size(); ++b) {
        const int high = digit_values[static_cast<unsigned char>(text[at[b]])];
        const int low = digit_values[static_cast<unsigned char>(text[at[b] + 1])];
        // Digit values go up to 15 and never have bit 0x80, while -1 has every bit set, so one bad
        // digit marks the whole text.
        bad |= (high | low) & 0x80;
        id.bytes[b] = static_cast<std::uint8_t>(high << 4 | low);
    }
    if (bad != 0) return std::nullopt;
    return id;
}

// `offset` is where `text` starts inside the caller's input, so reasons count from its first character.
Result<Uuid, std::string> parse_digits(std::string_view text, std::size_t offset, bool hyphenated) {
    if (const auto id = read_well_formed(text, hyphenated)) return *id;
    // Not an id: find the first character out of place, to name it.
    Uuid id;
    std::size_t nibble = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool hyphen_slot = hyphenated && (i == 8 || i == 13 || i == 18 || i == 23);
        // Counted from one in the caller's input: the first digit after a brace has offset 1 and
        // index 0, hence character 2; after the URN prefix it is character 10.
        const auto where = [&] { return std::to_string(offset + i + 1); };
        if (hyphen_slot) {
            if (text[i] != '-') return make_unexpected("invalid group separator at character " + where() + ": expected `-`");
            continue;
        }
        const int value = hex_digit_value(text[i]);
        if (value < 0) return make_unexpected("invalid character at character " + where() + ": expected a hexadecimal digit");
        // Even nibbles fill the high half of a byte and odd ones the low half; hyphens do not
        // advance the count.
        id.bytes[nibble / 2] = static_cast<std::uint8_t>(id.bytes[nibble / 2] | (nibble % 2 == 0 ? value << 4 : value));
        ++nibble;
    }
    return id;
}

}  // namespace

template <class Out>
void append_uuid(Out& out, const Uuid& id) {
    constexpr std::string_view digits = "0123456789abcdef";
    char text[36];
    std::size_t at = 0;
    for (std::size_t i = 0; i < id.bytes.size(); ++i) {
        // Hyphens before these bytes land at positions 8, 13, 18 and 23, the slots the parser
        // expects: 32 digits and 4 hyphens fill the 36 characters.
        if (i == 4 || i == 6 || i == 8 || i == 10) text[at++] = '-';
        text[at++] = digits[id.bytes[i] >> 4];
        text[at++] = digits[id.bytes[i] & 0x0F];
    }
    out.append(std::string_view(text, at));
}

template void append_uuid(std::string&, const Uuid&);
template void append_uuid(SecretBuffer&, const Uuid&);

std::string uuid_to_string(const Uuid& id) {
    std::string out;
    out.reserve(36);
    append_uuid(out, id);
    return out;
}

Result<Uuid, std::string> parse_uuid(std::string_view text) {
    // The length comes first because the fixed positions used below depend on it.
    switch (text.size()) {
        case 32:
            return parse_digits(text, 0, false);
        case 36:
            return parse_digits(text, 0, true);
        case 38:
            if (text.front() != '{' || text.back() != '}') return make_unexpected(std::string("invalid braces: expected `{` first and `}` last"));
            return parse_digits(text.substr(1, 36), 1, true);
        case 45:
            // The comparison is exact, so a prefix in capitals is refused although the digits may
            // be of either case.
            if (text.substr(0, urn_prefix.size()) != urn_prefix) return make_unexpected(std::string("invalid prefix: expected `urn:uuid:`"));
            return parse_digits(text.substr(urn_prefix.size()), urn_prefix.size(), true);
        default:
            return make_unexpected("invalid length: expected 32, 36, 38 or 45 characters, found " + std::to_string(text.size()));
    }
}

Uuid new_uuid_v4(RandomSource& random) {
    Uuid id;
    random.fill(std::span<std::uint8_t>(id.bytes));
    // Set after the fill, which would otherwise overwrite them. The masks keep the other bits
    // random: 0xFF becomes 0x4F here and 0xBF in byte 8.
    id.bytes[6] = static_cast<std::uint8_t>((id.bytes[6] & 0x0F) | 0x40);  // version 4
    id.bytes[8] = static_cast<std::uint8_t>((id.bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return id;
}

Uuid new_uuid_v4() { return new_uuid_v4(system_random()); }

}  // namespace tarvek::core

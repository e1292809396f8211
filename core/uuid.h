#pragma once
// 128-bit identifiers: the one text form we write, the four forms we read, and new random version 4 ids.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/random.h"
#include "core/result.h"

namespace tarvek::core {

struct Uuid {
    std::array<std::uint8_t, 16> bytes{};

    friend bool operator==(const Uuid&, const Uuid&) = default;
    friend auto operator<=>(const Uuid&, const Uuid&) = default;
};

// The 36-character lower-case hyphenated form.
std::string uuid_to_string(const Uuid& id);
// Out is std::string or SecretBuffer.
template <class Out>
void append_uuid(Out& out, const Uuid& id);

// Reads 32 hex digits, the hyphenated 36-character form, that form in braces, or after "urn:uuid:".
// Hex digits may be of either case; version and variant are not checked.
// On failure returns the reason (never the text itself).
Result<Uuid, std::string> parse_uuid(std::string_view text);

// A random version 4 UUID (variant bits 10).
Uuid new_uuid_v4(RandomSource& random);
Uuid new_uuid_v4();

}  // namespace tarvek::core

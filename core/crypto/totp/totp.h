#pragma once
// Time-based one-time codes: RFC 6238 over HMAC-SHA1 with the dynamic truncation of RFC 4226.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/core_error.h"

namespace tarvek::core {

struct TotpCode {
    std::string code;            // exactly `digits` decimal digits, leading zeros kept
    std::uint64_t seconds_left;  // 1 to step
};

// The code for now with step 30 and 6 digits. Fails with the Totp error of the clock,
// of a bad Base32 character or of an empty key.
CoreResult<TotpCode> current_totp(std::string_view secret);

// The code for the given instant (step 30, 6 digits); the clock check of current_totp,
// separate so tests can pass instants before the epoch.
CoreResult<TotpCode> totp_at_clock(std::string_view secret, std::chrono::system_clock::time_point now);

// The code for `time` seconds since the epoch. Requires step > 0 and digits in 1..9.
// Fails with the Totp error of a bad Base32 character or of an empty key.
CoreResult<TotpCode> totp_at(std::string_view secret, std::uint64_t time, std::uint64_t step, std::uint32_t digits);

// The key bytes of a Base32 secret (RFC 4648 alphabet, tolerant: no padding or length rule,
// "=" ends the text). Fails with the Totp error naming the first invalid character.
CoreResult<std::vector<std::uint8_t>> base32_decode(std::string_view secret);

// The secret without White_Space characters and hyphens, with a to z upper-cased.
std::string normalize_totp_secret(std::string_view secret);

}  // namespace tarvek::core

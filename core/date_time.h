#pragma once
// UTC instants with nanosecond resolution, and their RFC 3339 text.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"

namespace tarvek::core {

// Seconds since 1970-01-01T00:00:00Z and the nanoseconds within that second (always below 1e9).
struct DateTime {
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;

    friend bool operator==(const DateTime&, const DateTime&) = default;
    friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

// The proleptic Gregorian calendar fields of an instant, in UTC.
struct CivilDateTime {
    std::int64_t year = 1970;
    unsigned month = 1;   // 1..12
    unsigned day = 1;     // 1..31
    unsigned hour = 0;
    unsigned minute = 0;
    unsigned second = 0;
    std::uint32_t nanosecond = 0;
};

DateTime now_utc();
DateTime from_time_point(std::chrono::system_clock::time_point time);
std::chrono::sys_seconds to_sys_seconds(const DateTime& time);

CivilDateTime to_civil(const DateTime& time);
// Assumes fields in their calendar ranges.
DateTime from_civil(const CivilDateTime& civil);

// "YYYY-MM-DDTHH:MM:SS[.fff|.ffffff|.fffffffff]Z": the fewest of 0, 3, 6 or 9 fraction digits that
// hold the nanoseconds exactly. Years outside 0000..9999 get a sign and at least four digits.
std::string format_rfc3339(const DateTime& time);
// Out is std::string or SecretBuffer.
template <class Out>
void append_rfc3339(Out& out, const DateTime& time);

// Reads an RFC 3339 date-time, also accepting "t" or a space as separator, "z", "UTC" in any case,
// spaces before the offset, "+hhmm" offsets, U+2212 as the offset's minus, and white space at the end.
// The result is the UTC instant; instants outside the years 0000..9999 are refused.
// On failure returns one of the reasons: "input is out of range", "no possible date and time matching
// input", "input contains invalid characters", "premature end of input", "trailing input".
Result<DateTime, std::string> parse_rfc3339(std::string_view text);

}  // namespace tarvek::core

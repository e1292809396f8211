/*
 * Converts between seconds since 1970 with nanoseconds, calendar fields in UTC and RFC 3339 text.
 * Both directions rest on a pair of day-count functions that work in 400-year eras. Parsing goes
 * left to right through one reader, which checks the form first, then the ranges, and last moves
 * the local time to UTC. Formatting splits the instant into fields and writes them by a fast path
 * for four-digit years with at most milliseconds, or by a general path for the rest. Nanoseconds
 * count forwards from the second, also before 1970.
 */
#include "core/date_time.h"

#include <cstring>
#include <optional>

#include "core/secret_buffer.h"
#include "core/text/unicode.h"
#include "core/text/utf8.h"

namespace tarvek::core {

namespace {

constexpr std::int64_t seconds_per_day = 86'400;
constexpr std::uint32_t nanos_per_second = 1'000'000'000;

// Howard Hinnant's days_from_civil / civil_from_days, valid over the whole int64 day range we use.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as the end of the year before, which puts the leap day last in
    // the year.
    y -= m <= 2;
    // Division cuts towards zero, so negative years are shifted first to round down: year -1 falls
    // in era -1 as its year 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Months count from March as 0, and (153 * month + 2) / 5 is the number of days before them:
    // 31 for April, 61 for May.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The constant makes 1970-01-01 day 0: it is year 369 of era 4, day 135080 of that era, and 4
    // * 146097 + 135080 = 719468.
    return era * 146'097 + static_cast<std::int64_t>(doe) - 719'468;
}

void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719'468;
    const std::int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
    const auto doe = static_cast<unsigned>(z - era * 146'097);
    // The leap days passed so far are taken out before dividing by 365. For day 0 the day of the
    // era is 135080, and (135080 - 92 + 3) / 365 gives year 369.
    const unsigned yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

bool is_leap_year(std::int64_t y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

unsigned days_in_month(std::int64_t y, unsigned m) {
    constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12, as it indexes the table; the reader checks that before it calls.
    return m == 2 && is_leap_year(y) ? 29 : days[m - 1];
}

// The width is a minimum: 7 at width 3 gives "007", while a longer number keeps its digits. Zero
// still gives one digit, as the loop body runs before its test.
template <class Out>
void append_digits(Out& out, std::uint64_t value, int width) {
    // Written from the end of a buffer wide enough for any width asked, then appended at once.
    char buffer[32];
    int at = sizeof buffer;
    do {
        buffer[--at] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && at > 0);
    while (static_cast<int>(sizeof buffer) - at < width && at > 0) buffer[--at] = '0';
    out.append(std::string_view(buffer + at, sizeof buffer - at));
}

// The bounds of what the reader accepts: 0000-01-01T00:00:00Z up to the last instant of 9999.
const std::int64_t min_seconds = days_from_civil(0, 1, 1) * seconds_per_day;
const std::int64_t max_seconds = days_from_civil(10'000, 1, 1) * seconds_per_day - 1;

// The reading steps return one of these reasons, or an empty view for success.
constexpr std::string_view out_of_range = "input is out of range";
constexpr std::string_view impossible = "no possible date and time matching input";
constexpr std::string_view invalid = "input contains invalid characters";
constexpr std::string_view too_short = "premature end of input";
constexpr std::string_view trailing = "trailing input";

// Walks once over the text with pos_ and never goes back. It holds a view, so the text must
// outlive the reader.
class DateTimeReader {
public:
    explicit DateTimeReader(std::string_view text) : text_(text) {}

    Result<DateTime, std::string> read() {
        std::int64_t year = 0;
        unsigned month = 0, day = 0, hour = 0, minute = 0, second = 0;
        if (auto e = number(4, year); !e.empty()) return fail(e);
        if (auto e = literal('-'); !e.empty()) return fail(e);
        if (auto e = field(month); !e.empty()) return fail(e);
        if (auto e = literal('-'); !e.empty()) return fail(e);
        if (auto e = field(day); !e.empty()) return fail(e);
        if (at_end()) return fail(too_short);
        const char separator = text_[pos_++];
        if (separator != 'T' && separator != 't' && separator != ' ') return fail(invalid);
        if (auto e = field(hour); !e.empty()) return fail(e);
        if (auto e = literal(':'); !e.empty()) return fail(e);
        if (auto e = field(minute); !e.empty()) return fail(e);
        if (auto e = literal(':'); !e.empty()) return fail(e);
        if (auto e = field(second); !e.empty()) return fail(e);
        std::uint32_t nanos = 0;
        if (auto e = fraction(nanos); !e.empty()) return fail(e);
        while (!at_end() && text_[pos_] == ' ') ++pos_;
        std::int64_t offset = 0;
        if (auto e = utc_offset(offset); !e.empty()) return fail(e);
        if (!only_white_space_left()) return fail(trailing);

        // Ranges are checked after the whole text has been read, so an error of form wins:
        // "2024-13-01" is reported as too short, not out of range. Second 60 is refused.
        if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) {
            return fail(out_of_range);
        }
        // This needs the month check above. 2023-02-29 ends here, while a day 32 has already
        // failed as out of range.
        if (day > days_in_month(year, month)) return fail(impossible);
        const std::int64_t local = days_from_civil(year, month, day) * seconds_per_day + hour * 3600 + minute * 60 + second;
        // The offset is how far local time is ahead of UTC, so 12:00+02:00 becomes 10:00Z.
        const std::int64_t utc = local - offset;
        // An offset can carry a valid local time over the edge: 0000-01-01T00:00:00+01:00 lies an
        // hour before the first instant allowed.
        if (utc < min_seconds || utc > max_seconds) return fail(out_of_range);
        return DateTime{utc, nanos};
    }

private:
    static Result<DateTime, std::string> fail(std::string_view reason) { return make_unexpected(std::string(reason)); }

    bool at_end() const { return pos_ >= text_.size(); }

    std::string_view number(int width, std::int64_t& value) {
        value = 0;
        for (int i = 0; i < width; ++i) {
            if (at_end()) return too_short;
            const char c = text_[pos_];
            if (c < '0' || c > '9') return invalid;
            value = value * 10 + (c - '0');
            ++pos_;
        }
        return {};
    }

    std::string_view field(unsigned& value) {
        std::int64_t v = 0;
        auto e = number(2, v);
        value = static_cast<unsigned>(v);
        return e;
    }

    std::string_view literal(char expected) {
        if (at_end()) return too_short;
        if (text_[pos_] != expected) return invalid;
        ++pos_;
        return {};
    }

    std::string_view fraction(std::uint32_t& nanos) {
        if (at_end() || text_[pos_] != '.') return {};
        ++pos_;
        int digits = 0;
        while (!at_end() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            // A tenth digit is refused rather than rounded, which also keeps the value within 32
            // bits.
            if (digits == 9) return invalid;  // at most nanoseconds
            nanos = nanos * 10 + static_cast<std::uint32_t>(text_[pos_] - '0');
            ++digits;
            ++pos_;
        }
        if (digits == 0) return at_end() ? too_short : invalid;
        // Scales the digits read to nanoseconds: ".5" is 5 with one digit, and eight more factors
        // of ten make 500000000.
        for (int i = digits; i < 9; ++i) nanos *= 10;
        return {};
    }

    // For Z and UTC the offset keeps the 0 set by the caller.
    std::string_view utc_offset(std::int64_t& offset) {
        if (at_end()) return too_short;
        const char c = text_[pos_];
        if (c == 'Z' || c == 'z') {
            ++pos_;
            return {};
        }
        if (c == 'U' || c == 'u') {
            const std::string_view rest = text_.substr(pos_);
            if (rest.size() < 3) return too_short;
            if (ascii_upper(rest.substr(0, 3)) != "UTC") return invalid;
            pos_ += 3;
            return {};
        }
        int sign = 0;
        if (c == '+') {
            sign = 1, ++pos_;
        } else if (c == '-') {
            sign = -1, ++pos_;
        } else if (text_.substr(pos_, 3) == "\u2212") {
            // U+2212, the typographic minus sign, takes three bytes in UTF-8.
            sign = -1, pos_ += 3;
        } else {
            return invalid;
        }
        unsigned hours = 0, minutes = 0;
        if (auto e = field(hours); !e.empty()) return e;
        // The colon is optional, so +0530 equals +05:30, but the minutes are not: +05 alone is too
        // short.
        if (!at_end() && text_[pos_] == ':') ++pos_;
        if (auto e = field(minutes); !e.empty()) return e;
        if (hours > 23 || minutes > 59) return out_of_range;
        // The cast comes before the sign, since a negative int times an unsigned value would wrap.
        // -03:30 gives -12600.
        offset = sign * static_cast<std::int64_t>(hours * 3600 + minutes * 60);
        return {};
    }

    bool only_white_space_left() {
        while (!at_end()) {
            const auto cp = decode_utf8_at(text_, pos_);
            // A byte that is not valid UTF-8 counts as trailing input too.
            if (!cp || !is_white_space(*cp)) return false;
        }
        return true;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

DateTime now_utc() { return from_time_point(std::chrono::system_clock::now()); }

DateTime from_time_point(std::chrono::system_clock::time_point time) {
    const auto since_epoch = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
    std::int64_t seconds = since_epoch / nanos_per_second;
    std::int64_t nanos = since_epoch % nanos_per_second;
    // Remainders are negative before 1970: one nanosecond before the epoch becomes second -1 with
    // 999999999 nanoseconds.
    if (nanos < 0) nanos += nanos_per_second, --seconds;
    return DateTime{seconds, static_cast<std::uint32_t>(nanos)};
}

std::chrono::sys_seconds to_sys_seconds(const DateTime& time) {
    return std::chrono::sys_seconds(std::chrono::seconds(time.seconds));
}

CivilDateTime to_civil(const DateTime& time) {
    // A hand-built value may hold a whole second in its nanoseconds; carry it so the text stays valid.
    const std::int64_t seconds = time.seconds + time.nanoseconds / nanos_per_second;
    std::int64_t days = seconds / seconds_per_day;
    std::int64_t rest = seconds % seconds_per_day;
    // Second -1 becomes day -1 with 86399 seconds, which is 23:59:59 on 1969-12-31.
    if (rest < 0) rest += seconds_per_day, --days;
    CivilDateTime civil;
    civil_from_days(days, civil.year, civil.month, civil.day);
    civil.hour = static_cast<unsigned>(rest / 3600);
    civil.minute = static_cast<unsigned>(rest / 60 % 60);
    civil.second = static_cast<unsigned>(rest % 60);
    civil.nanosecond = time.nanoseconds % nanos_per_second;
    return civil;
}

// The fields are not range-checked here; an hour of 24 simply counts on into the next day.
DateTime from_civil(const CivilDateTime& c) {
    const std::int64_t days = days_from_civil(c.year, c.month, c.day);
    return DateTime{days * seconds_per_day + c.hour * 3600 + c.minute * 60 + c.second, c.nanosecond};
}

namespace {

// "00" to "99": two digits at a time.
constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The value must be 0 to 99: 7 copies the two characters at index 14, "07". No terminator is
// written, and the returned pointer is where the next character goes.
char* put_two_digits(char* at, unsigned value) {
    std::memcpy(at, digit_pairs + 2 * value, 2);
    return at + 2;
}

}  // namespace

template <class Out>
void append_rfc3339(Out& out, const DateTime& time) {
    const CivilDateTime c = to_civil(time);
    // Every item has two: the years of this era and no fraction, or a fraction of milliseconds, are
    // written on the stack two digits at a time.
    if (c.year >= 0 && c.year <= 9999 && c.nanosecond % 1'000'000 == 0) {
        // The longest text written here, as in "2024-01-02T03:04:05.678Z", fills the 24 characters
        // exactly, so any addition needs a larger buffer.
        char text[24];
        char* at = put_two_digits(text, static_cast<unsigned>(c.year / 100));
        at = put_two_digits(at, static_cast<unsigned>(c.year % 100));
        *at++ = '-';
        at = put_two_digits(at, c.month);
        *at++ = '-';
        at = put_two_digits(at, c.day);
        *at++ = 'T';
        at = put_two_digits(at, c.hour);
        *at++ = ':';
        at = put_two_digits(at, c.minute);
        *at++ = ':';
        at = put_two_digits(at, c.second);
        if (c.nanosecond != 0) {
            const unsigned millis = c.nanosecond / 1'000'000;
            *at++ = '.';
            *at++ = static_cast<char>('0' + millis / 100);
            at = put_two_digits(at, millis % 100);
        }
        *at++ = 'Z';
        out.append(std::string_view(text, static_cast<std::size_t>(at - text)));
        return;
    }
    if (c.year < 0) {
        out += '-';
        // Adding 1 before negating avoids overflow at the lowest int64 year; year -5 gives 4 + 1
        // and is written "-0005".
        append_digits(out, static_cast<std::uint64_t>(-(c.year + 1)) + 1, 4);
    } else {
        // Years past 9999 take a plus sign because they exceed four digits. The reader accepts no
        // sign, so such text does not parse back.
        if (c.year > 9999) out += '+';
        append_digits(out, static_cast<std::uint64_t>(c.year), 4);
    }
    out += '-';
    append_digits(out, c.month, 2);
    out += '-';
    append_digits(out, c.day, 2);
    out += 'T';
    append_digits(out, c.hour, 2);
    out += ':';
    append_digits(out, c.minute, 2);
    out += ':';
    append_digits(out, c.second, 2);
    const std::uint32_t nanos = c.nanosecond;
    if (nanos != 0) {
        out += '.';
        // The fraction takes the shortest of 3, 6 or 9 digits that is exact: 120000 ns is
        // ".000120" and 1500 ns is ".000001500".
        if (nanos % 1'000'000 == 0) {
            append_digits(out, nanos / 1'000'000, 3);
        } else if (nanos % 1'000 == 0) {
            append_digits(out, nanos / 1'000, 6);
        } else {
            append_digits(out, nanos, 9);
        }
    }
    out += 'Z';
}

// The template body is in this source file, so each output type used elsewhere needs its own
// instantiation here.
template void append_rfc3339(std::string&, const DateTime&);
template void append_rfc3339(SecretBuffer&, const DateTime&);

std::string format_rfc3339(const DateTime& time) {
    std::string out;
    // A four-digit year with nine fraction digits takes 30 characters: 19 up to the seconds, 10
    // for the fraction and the Z.
    out.reserve(30);
    append_rfc3339(out, time);
    return out;
}

Result<DateTime, std::string> parse_rfc3339(std::string_view text) { return DateTimeReader(text).read(); }

}  // namespace tarvek::core

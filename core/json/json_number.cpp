/*
 * Sorts a parsed JSON number into unsigned, negative or floating point, and builds range checks
 * and error wording on that kind. Classification comes first; the other functions look only at the
 * kind and the one value field that belongs to it.
 */
#include "core/json/json_number.h"

#include <nlohmann/json.hpp>

#include "core/json/json_messages.h"

namespace tarvek::core {

JsonNumber classify_json_number(const nlohmann::json& value) {
    JsonNumber number;
    // Must come before the signed test: `is_number_integer` is also true for unsigned values, and
    // 18446744073709551615 read as i64 would turn into -1.
    if (value.is_number_unsigned()) {
        number.unsigned_value = value.get<std::uint64_t>();
        return number;
    }
    if (value.is_number_integer()) {
        const auto signed_value = value.get<std::int64_t>();
        if (signed_value < 0) {
            number.kind = JsonNumber::Kind::negative_integer;
            number.negative_value = signed_value;
            return number;
        }
        if (signed_value == 0) {  // only "-0" parses to a signed zero
            number.kind = JsonNumber::Kind::floating_point;
            number.float_value = -0.0;
            return number;
        }
        number.unsigned_value = static_cast<std::uint64_t>(signed_value);  // built by hand, not parsed
        return number;
    }
    // Fractions, exponents and integers too large for 64 bits end here; `get<double>` throws if
    // the value is no number.
    number.kind = JsonNumber::Kind::floating_point;
    number.float_value = value.get<double>();
    return number;
}

std::string describe_json_number(const JsonNumber& number) {
    switch (number.kind) {
        case JsonNumber::Kind::unsigned_integer:
            return describe_unsigned(number.unsigned_value);
        case JsonNumber::Kind::negative_integer:
            return describe_signed(number.negative_value);
        case JsonNumber::Kind::floating_point:
            break;
    }
    return describe_float(number.float_value);
}

// `max` is inclusive: with 4294967295, that number passes and 4294967296 is an invalid value. A
// floating-point number is refused even when whole, so 1.0 is an invalid type.
Result<std::uint64_t, std::string> json_number_to_unsigned(const JsonNumber& number, std::uint64_t max,
                                                           std::string_view expected) {
    switch (number.kind) {
        case JsonNumber::Kind::unsigned_integer:
            if (number.unsigned_value <= max) return number.unsigned_value;
            return make_unexpected(invalid_value_message(describe_json_number(number), expected));
        case JsonNumber::Kind::negative_integer:
            return make_unexpected(invalid_value_message(describe_json_number(number), expected));
        case JsonNumber::Kind::floating_point:
            break;
    }
    return make_unexpected(invalid_type_message(describe_json_number(number), expected));
}

}  // namespace tarvek::core

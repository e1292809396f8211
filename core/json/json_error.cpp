/*
 * Builds the wording of JSON reading errors in two layers: the describe functions turn what was
 * found into a phrase, and the message functions set a phrase, key, name or length into the full
 * text. A number first becomes a JsonNumber, which feeds both its phrase and the range check in
 * json_number_to_unsigned. The functions keep no state and put no text position into what they
 * return.
 */
#include "core/json/json_error.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

namespace tarvek::core {

// The unsigned test has to come first, because nlohmann's is_number_integer is true for unsigned
// values too. Without it 18446744073709551615 would be read as a signed -1 and be classed as
// negative. In the integer branches that don't set `kind`, the result relies on the JsonNumber
// default, unsigned_integer.
JsonNumber classify_json_number(const nlohmann::json& value) {
    JsonNumber number;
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
            // The sign survives std::to_chars, so the message shows `-0.0` rather than `0.0`.
            number.float_value = -0.0;
            return number;
        }
        number.unsigned_value = static_cast<std::uint64_t>(signed_value);  // built by hand, not parsed
        return number;
    }
    number.kind = JsonNumber::Kind::floating_point;
    // Only floating-point values should get this far; for a value that is not a number, nlohmann
    // throws here.
    number.float_value = value.get<double>();
    return number;
}

std::string describe_json_number(const JsonNumber& number) {
    switch (number.kind) {
        case JsonNumber::Kind::unsigned_integer:
            return describe_unsigned(number.unsigned_value);
        case JsonNumber::Kind::negative_integer:
            return describe_signed(number.negative_value);
        // Leaves the switch for the final return, so an enumerator added without a case of its own
        // would be described as floating point too.
        case JsonNumber::Kind::floating_point:
            break;
    }
    return describe_float(number.float_value);
}

// An integer out of range has the right type but a wrong value, while a floating-point number has
// the wrong type even when it is whole. With a `max` of 4294967295, 4294967296 gives "invalid
// value: integer `4294967296`" and 1e3 gives "invalid type: floating point `1000.0`". The error is
// bare text, left for the caller to wrap.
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

std::string describe_bool(bool value) { return value ? "boolean `true`" : "boolean `false`"; }

// The value is copied byte for byte without escaping, so a quote inside it appears as it is.
std::string describe_string(std::string_view value) {
    std::string out = "string \"";
    out += value;
    out += '"';
    return out;
}

std::string describe_unsigned(std::uint64_t value) { return "integer `" + std::to_string(value) + "`"; }

std::string describe_signed(std::int64_t value) { return "integer `" + std::to_string(value) + "`"; }

// NaN and the infinities are handled apart because they have neither a point nor an exponent, and
// the suffix rule below would turn "inf" into "inf.0".
std::string describe_float(double value) {
    std::string text;
    if (std::isnan(value)) {
        text = "NaN";
    } else if (std::isinf(value)) {
        text = value < 0 ? "-inf" : "inf";
    } else {
        char buffer[64];
        // Gives the shortest text that reads back as the same double, fixed or scientific, which
        // fits well within 64 characters. 1000.0 comes out as "1000" and gains ".0", while
        // 100000.0 comes out as "1e+05" and is left alone because of its "e".
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        text.assign(buffer, result.ptr);
        // A whole number still reads as floating point: 2.0, not 2.
        if (text.find_first_of(".e") == std::string::npos) text += ".0";
    }
    return "floating point `" + text + "`";
}

std::string describe_json_value(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null:
            return std::string(found_null);
        case nlohmann::json::value_t::boolean:
            return describe_bool(value.get<bool>());
        case nlohmann::json::value_t::string:
            return describe_string(value.get_ref<const std::string&>());
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            // All three number types go through the classifier, so a signed zero is named here
            // just as it is in range errors.
            return describe_json_number(classify_json_number(value));
        case nlohmann::json::value_t::array:
            return std::string(found_sequence);
        case nlohmann::json::value_t::object:
            return std::string(found_map);
        case nlohmann::json::value_t::binary:
        case nlohmann::json::value_t::discarded:
            break;
    }
    return "byte array";
}

std::string missing_field_message(std::string_view key) {
    return "missing field `" + std::string(key) + "`";
}

std::string duplicate_field_message(std::string_view key) {
    return "duplicate field `" + std::string(key) + "`";
}

// `found` must be a finished phrase with its own quoting, such as one from describe_json_value,
// since nothing is added around it.
std::string invalid_type_message(std::string_view found, std::string_view expected) {
    return "invalid type: " + std::string(found) + ", expected " + std::string(expected);
}

std::string invalid_value_message(std::string_view found, std::string_view expected) {
    return "invalid value: " + std::string(found) + ", expected " + std::string(expected);
}

std::string invalid_length_message(std::size_t length, std::string_view expected) {
    return "invalid length " + std::to_string(length) + ", expected " + std::string(expected);
}

std::string unknown_variant_message(std::string_view name, std::span<const std::string_view> names) {
    return "unknown variant `" + std::string(name) + "`, expected " + names_list(names);
}

// An empty list yields "nothing", so unknown_variant_message still ends in a readable "expected
// nothing".
std::string names_list(std::span<const std::string_view> names) {
    if (names.empty()) return "nothing";
    // Appended piece by piece: GCC 12 at -O3 misreads "`" + std::string(...) as an overlapping copy.
    std::string out = names.size() > 2 ? "one of " : "";
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The separator goes before every name but the first. Three or more names are joined by
        // commas alone, with no "or" before the last.
        if (i > 0) out += names.size() == 2 ? " or " : ", ";
        out += '`';
        out += names[i];
        out += '`';
    }
    return out;
}

}  // namespace tarvek::core

#pragma once
// A JSON number classified the way the readers need it: an integer written without fraction or
// exponent that fits u64 (or, when negative, i64); everything else, -0 included, is floating point.

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/result.h"

namespace tarvek::core {

struct JsonNumber {
    enum class Kind { unsigned_integer, negative_integer, floating_point };
    Kind kind = Kind::unsigned_integer;
    std::uint64_t unsigned_value = 0;
    std::int64_t negative_value = 0;  // below zero
    double float_value = 0;
};

// The number held by a parsed value (which must be a number). nlohmann keeps "-0" as the signed
// integer 0 (it stores non-negative integers unsigned), so a signed 0 counts as floating point -0.
JsonNumber classify_json_number(const nlohmann::json& value);

// "integer `5`", "integer `-1`" or "floating point `1.5`".
std::string describe_json_number(const JsonNumber& number);

// An unsigned integer up to `max`. A larger or negative integer fails with the invalid-value
// message, a floating-point number with the invalid-type message, both naming `expected`.
Result<std::uint64_t, std::string> json_number_to_unsigned(const JsonNumber& number, std::uint64_t max,
                                                           std::string_view expected);

}  // namespace tarvek::core

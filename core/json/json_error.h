#pragma once
// The readers' failure value and the texts it carries, shared by the text reader, the value reader
// and the option readers.
//
// A message is "invalid type: {found}, expected {expected}" and so on; `found` is built by the
// describe_* functions below, `expected` is the reader's own text ("a string", "u32", "struct Vault").

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/result.h"

namespace tarvek::core {

struct TextPosition {
    std::size_t line = 0;    // counted from 1
    std::size_t column = 0;  // bytes into the line; 0 before its first byte
};

struct JsonError {
    std::string message;
    std::optional<TextPosition> position;  // set only by readers of JSON text
};

// The message, followed by " at line {} column {}" when the error has a position.
inline std::string json_error_text(const JsonError& error) {
    if (!error.position) return error.message;
    return error.message + " at line " + std::to_string(error.position->line) + " column " +
           std::to_string(error.position->column);
}

// ---- numbers ----
// A JSON number classified the way the readers need it: an integer written without fraction or
// exponent that fits u64 (or, when negative, i64); everything else, -0 included, is floating point.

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

// ---- messages ----

// What was found.
inline constexpr std::string_view found_null = "null";
inline constexpr std::string_view found_sequence = "sequence";
inline constexpr std::string_view found_map = "map";
inline constexpr std::string_view found_unit_variant = "unit variant";
std::string describe_bool(bool value);                 // boolean `true`
std::string describe_string(std::string_view value);   // string "abc"
std::string describe_unsigned(std::uint64_t value);    // integer `5`
std::string describe_signed(std::int64_t value);       // integer `-5`
std::string describe_float(double value);             // floating point `1.5`, `2.0`, `-0.0`
std::string describe_json_value(const nlohmann::json& value);

std::string missing_field_message(std::string_view key);  // missing field `key`
std::string duplicate_field_message(std::string_view key);
std::string invalid_type_message(std::string_view found, std::string_view expected);
std::string invalid_value_message(std::string_view found, std::string_view expected);
std::string invalid_length_message(std::size_t length, std::string_view expected);
// unknown variant `name`, expected <names_list(names)>
std::string unknown_variant_message(std::string_view name, std::span<const std::string_view> names);

// "`a`" for one name, "`a` or `b`" for two, "one of `a`, `b`, `c`" for more.
std::string names_list(std::span<const std::string_view> names);

}  // namespace tarvek::core

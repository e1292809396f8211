#pragma once
// The texts of the readers' errors, shared by the text reader, the value reader and the option readers.
//
// A message is "invalid type: {found}, expected {expected}" and so on; `found` is built by the
// describe_* functions below (or describe_json_number), `expected` is the reader's own text
// ("a string", "u32", "struct Vault").

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace tarvek::core {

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

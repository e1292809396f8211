#include "core/json/json_fields.h"

namespace tarvek::core {

JsonStatus json_text_type_error(JsonScanner& scanner, std::string_view expected) {
    auto found = scanner.describe_value();
    if (!found) return make_unexpected(std::move(found).error());
    return make_unexpected(scanner.error_here(invalid_type_message(*found, expected)));
}

std::string struct_expectation(std::string_view name) { return "struct " + std::string(name); }

std::string struct_length_expectation(std::string_view name, std::size_t fields) {
    return "struct " + std::string(name) + " with " + std::to_string(fields) + (fields == 1 ? " element" : " elements");
}

JsonStatus JsonCodec<std::string>::read_text(JsonScanner& s, std::string& out) {
    if (s.peek() != JsonToken::string) return json_text_type_error(s, "a string");
    return s.read_string(out);
}

JsonStatus JsonCodec<std::string>::read_value(const nlohmann::json& v, std::string& out) {
    if (!v.is_string()) return json_value_type_error(v, "a string");
    out = v.get_ref<const std::string&>();
    return {};
}

JsonStatus JsonCodec<std::optional<std::string>>::read_text(JsonScanner& s, std::optional<std::string>& out) {
    switch (s.peek()) {
        case JsonToken::null:
            out.reset();
            return s.read_null();
        case JsonToken::string:
            return s.read_string(out.emplace());
        default:
            return json_text_type_error(s, "a string");
    }
}

JsonStatus JsonCodec<std::optional<std::string>>::read_value(const nlohmann::json& v, std::optional<std::string>& out) {
    if (v.is_null()) {
        out.reset();
        return {};
    }
    if (!v.is_string()) return json_value_type_error(v, "a string");
    out = v.get_ref<const std::string&>();
    return {};
}

JsonStatus JsonCodec<bool>::read_text(JsonScanner& s, bool& out) {
    if (s.peek() != JsonToken::boolean) return json_text_type_error(s, "a boolean");
    auto value = s.read_bool();
    if (!value) return make_unexpected(std::move(value).error());
    out = *value;
    return {};
}

JsonStatus JsonCodec<bool>::read_value(const nlohmann::json& v, bool& out) {
    if (!v.is_boolean()) return json_value_type_error(v, "a boolean");
    out = v.get<bool>();
    return {};
}

JsonStatus read_unsigned_text(JsonScanner& s, std::uint64_t max, std::string_view expected, std::uint64_t& out) {
    if (s.peek() != JsonToken::number) return json_text_type_error(s, expected);
    auto number = s.read_number();
    if (!number) return make_unexpected(std::move(number).error());
    auto value = json_number_to_unsigned(*number, max, expected);
    if (!value) return make_unexpected(s.error_here(std::move(value).error()));
    out = *value;
    return {};
}

JsonStatus read_unsigned_value(const nlohmann::json& v, std::uint64_t max, std::string_view expected, std::uint64_t& out) {
    if (!v.is_number()) return json_value_type_error(v, expected);
    auto value = json_number_to_unsigned(classify_json_number(v), max, expected);
    if (!value) return make_unexpected(json_value_error(std::move(value).error()));
    out = *value;
    return {};
}

}  // namespace tarvek::core

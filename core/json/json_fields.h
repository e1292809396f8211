#pragma once
// Field-descriptor tables: one table per record drives its writer, its text reader (over JsonScanner)
// and its value reader (over a parsed nlohmann::json), so the three never drift apart.
//
// Use:
//   struct Options { std::uint64_t length = 0; bool upper = false; std::optional<std::string> hint; };
//   inline constexpr JsonField<Options> options_fields[] = {
//       json_field<&Options::length>("length"),   // declaration order = output order = array order
//       json_field<&Options::upper>("upper"),
//       json_field<&Options::hint>("hint"),       // std::optional: may be absent or null
//   };
//   inline constexpr JsonRecord<Options> options_record{"Options", options_fields};
//
//   Result<Options, JsonError> a = read_record_value(value, options_record);        // object or array
//   Result<Options, JsonError> b = read_record_object_value(value, options_record); // object only
//   Result<Options, JsonError> c = parse_record_text(text, options_record);         // whole JSON text
//   std::string out; write_record(out, options_record, options);                    // compact object
//   write_record_pretty(out, options_record, options);                              // one key a line
//
// A table holds at most 64 fields (one bit each marks the keys already read).
// Errors name "struct Options", "struct Options with 3 elements", "missing field `length`" and so on.
// The value reader visits an object's members in its (sorted) order; the text reader in text order,
// and refuses a key given twice. Missing fields are checked after the last member, in table order.
// Field types need a JsonCodec<T>: provided for std::string, std::optional<std::string>, bool,
// std::uint32_t ("u32"), std::uint64_t ("u64") and std::vector<T> ("a sequence"); nested records use
// JsonRecordCodec. Note: a value built in code from a signed 0 (json(0)) reads as -0, because only
// "-0" in text parses to a signed zero; build unsigned values (json(0u)).

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/huge_pages.h"
#include "core/json/json_error.h"
#include "core/json/json_messages.h"
#include "core/json/json_number.h"
#include "core/json/json_scanner.h"
#include "core/json/json_writer.h"
#include "core/result.h"

namespace tarvek::core {

template <class T>
struct JsonCodec;

template <class Record>
struct JsonField {
    std::string_view key;
    bool optional;
    JsonStatus (*read_text)(JsonScanner&, Record&);
    JsonStatus (*read_value)(const nlohmann::json&, Record&);
    void (*write)(std::string&, const Record&);
};

template <class Record>
struct JsonRecord {
    std::string_view name;  // the record's type name
    std::span<const JsonField<Record>> fields;
};

namespace json_detail {

template <class T>
struct MemberTraits;
template <class R, class F>
struct MemberTraits<F R::*> {
    using record = R;
    using field = F;
};

}  // namespace json_detail

template <auto Member>
constexpr auto json_field(std::string_view key) {
    using R = typename json_detail::MemberTraits<decltype(Member)>::record;
    using F = typename json_detail::MemberTraits<decltype(Member)>::field;
    return JsonField<R>{
        key,
        JsonCodec<F>::optional,
        [](JsonScanner& s, R& r) { return JsonCodec<F>::read_text(s, r.*Member); },
        [](const nlohmann::json& v, R& r) { return JsonCodec<F>::read_value(v, r.*Member); },
        [](std::string& out, const R& r) { JsonCodec<F>::write(out, r.*Member); },
    };
}

// A value reader's error: the message alone.
inline JsonError json_value_error(std::string message) { return JsonError{std::move(message), std::nullopt}; }

// The text reader's invalid-type error for whatever value stands next.
JsonStatus json_text_type_error(JsonScanner& scanner, std::string_view expected);
inline JsonStatus json_value_type_error(const nlohmann::json& value, std::string_view expected) {
    return make_unexpected(json_value_error(invalid_type_message(describe_json_value(value), expected)));
}

// "struct Name" and "struct Name with N elements" (1 element).
std::string struct_expectation(std::string_view name);
std::string struct_length_expectation(std::string_view name, std::size_t fields);

// ---- records ----

template <class Record>
const JsonField<Record>* find_json_field(const JsonRecord<Record>& record, std::string_view key,
                                         std::size_t& index) {
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
        if (record.fields[i].key == key) {
            index = i;
            return &record.fields[i];
        }
    }
    return nullptr;
}

template <class Record>
std::optional<std::string_view> first_missing_field(const JsonRecord<Record>& record, std::uint64_t seen) {
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
        if (!(seen >> i & 1) && !record.fields[i].optional) return record.fields[i].key;
    }
    return std::nullopt;
}

template <class Record>
JsonStatus read_record_object_text(JsonScanner& s, const JsonRecord<Record>& record, Record& out) {
    if (auto st = s.begin_object(); !st) return st;
    std::uint64_t seen = 0;
    std::string key;
    while (true) {
        auto more = s.next_key(key);
        if (!more) return make_unexpected(std::move(more).error());
        if (!*more) break;
        std::size_t index = 0;
        const JsonField<Record>* field = find_json_field(record, key, index);
        if (field == nullptr) {
            if (auto st = s.skip_value(); !st) return st;
            continue;
        }
        if (seen >> index & 1) return make_unexpected(s.error_here(duplicate_field_message(key)));
        seen |= std::uint64_t{1} << index;
        if (auto st = field->read_text(s, out); !st) return st;
    }
    if (auto missing = first_missing_field(record, seen)) return make_unexpected(s.error_here(missing_field_message(*missing)));
    return {};
}

template <class Record>
JsonStatus read_record_array_text(JsonScanner& s, const JsonRecord<Record>& record, Record& out) {
    if (auto st = s.begin_array(); !st) return st;
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
        auto more = s.next_element();
        if (!more) return make_unexpected(std::move(more).error());
        if (!*more) {
            return make_unexpected(s.error_here(invalid_length_message(i, struct_length_expectation(record.name, record.fields.size()))));
        }
        if (auto st = record.fields[i].read_text(s, out); !st) return st;
    }
    return s.end_fixed_array();
}

// Object or array form; `out` must be freshly constructed.
template <class Record>
JsonStatus read_record_text(JsonScanner& s, const JsonRecord<Record>& record, Record& out) {
    switch (s.peek()) {
        case JsonToken::object: return read_record_object_text(s, record, out);
        case JsonToken::array: return read_record_array_text(s, record, out);
        default: return json_text_type_error(s, struct_expectation(record.name));
    }
}

// A whole JSON text holding one record, with nothing but white space after it.
template <class Record>
Result<Record, JsonError> parse_record_text(std::string_view text, const JsonRecord<Record>& record) {
    JsonScanner scanner(text);
    Record out{};
    if (auto st = read_record_text(scanner, record, out); !st) return make_unexpected(std::move(st).error());
    if (auto st = scanner.finish(); !st) return make_unexpected(std::move(st).error());
    return out;
}

template <class Record>
JsonStatus read_record_object_value_into(const nlohmann::json& value, const JsonRecord<Record>& record, Record& out) {
    if (!value.is_object()) return json_value_type_error(value, struct_expectation(record.name));
    std::uint64_t seen = 0;
    for (const auto& [key, member] : value.items()) {
        std::size_t index = 0;
        const JsonField<Record>* field = find_json_field(record, key, index);
        if (field == nullptr) continue;
        seen |= std::uint64_t{1} << index;
        if (auto st = field->read_value(member, out); !st) return st;
    }
    if (auto missing = first_missing_field(record, seen)) return make_unexpected(json_value_error(missing_field_message(*missing)));
    return {};
}

template <class Record>
JsonStatus read_record_array_value_into(const nlohmann::json& value, const JsonRecord<Record>& record, Record& out) {
    if (!value.is_array()) return json_value_type_error(value, struct_expectation(record.name));
    const std::size_t count = value.size();
    const std::size_t fields = record.fields.size();
    for (std::size_t i = 0; i < count && i < fields; ++i) {
        if (auto st = record.fields[i].read_value(value[i], out); !st) return st;
    }
    if (count < fields) return make_unexpected(json_value_error(invalid_length_message(count, struct_length_expectation(record.name, fields))));
    if (count > fields) return make_unexpected(json_value_error(invalid_length_message(count, "fewer elements in array")));
    return {};
}

template <class Record>
JsonStatus read_record_value_into(const nlohmann::json& value, const JsonRecord<Record>& record, Record& out) {
    if (value.is_array()) return read_record_array_value_into(value, record, out);
    return read_record_object_value_into(value, record, out);
}

template <class Record>
Result<Record, JsonError> read_record_value(const nlohmann::json& value, const JsonRecord<Record>& record) {
    Record out{};
    if (auto st = read_record_value_into(value, record, out); !st) return make_unexpected(std::move(st).error());
    return out;
}

template <class Record>
Result<Record, JsonError> read_record_object_value(const nlohmann::json& value, const JsonRecord<Record>& record) {
    Record out{};
    if (auto st = read_record_object_value_into(value, record, out); !st) return make_unexpected(std::move(st).error());
    return out;
}

template <class Record>
Result<Record, JsonError> read_record_array_value(const nlohmann::json& value, const JsonRecord<Record>& record) {
    Record out{};
    if (auto st = read_record_array_value_into(value, record, out); !st) return make_unexpected(std::move(st).error());
    return out;
}

// Every key in table order, compact; absent optional values as null.
template <class Record>
void write_record(std::string& out, const JsonRecord<Record>& record, const Record& value) {
    out += '{';
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
        if (i > 0) out += ',';
        out += '"';
        out += record.fields[i].key;  // plain ASCII keys need no escapes
        out += "\":";
        record.fields[i].write(out, value);
    }
    out += '}';
}

// The form of the files we write: "{", one line per key in table order indented by two blanks
// ("key": value, the value compact), "}", LF line ends and no line feed after the closing brace.
template <class Record>
void write_record_pretty(std::string& out, const JsonRecord<Record>& record, const Record& value) {
    out += "{\n";
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
        out += "  \"";
        out += record.fields[i].key;
        out += "\": ";
        record.fields[i].write(out, value);
        out += i + 1 < record.fields.size() ? ",\n" : "\n";
    }
    out += '}';
}

// The codec of a nested record with its own table.
template <class Record, const JsonRecord<Record>& Table>
struct JsonRecordCodec {
    static constexpr bool optional = false;
    static JsonStatus read_text(JsonScanner& s, Record& out) { return read_record_text(s, Table, out); }
    static JsonStatus read_value(const nlohmann::json& v, Record& out) { return read_record_value_into(v, Table, out); }
    static void write(std::string& out, const Record& value) { write_record(out, Table, value); }
};

// ---- field types ----

template <>
struct JsonCodec<std::string> {
    static constexpr bool optional = false;
    static JsonStatus read_text(JsonScanner& s, std::string& out);
    static JsonStatus read_value(const nlohmann::json& v, std::string& out);
    static void write(std::string& out, const std::string& value) { append_json_string(out, value); }
};

template <>
struct JsonCodec<std::optional<std::string>> {
    static constexpr bool optional = true;
    static JsonStatus read_text(JsonScanner& s, std::optional<std::string>& out);
    static JsonStatus read_value(const nlohmann::json& v, std::optional<std::string>& out);
    static void write(std::string& out, const std::optional<std::string>& value) {
        if (value) {
            append_json_string(out, *value);
        } else {
            out += "null";
        }
    }
};

template <>
struct JsonCodec<bool> {
    static constexpr bool optional = false;
    static JsonStatus read_text(JsonScanner& s, bool& out);
    static JsonStatus read_value(const nlohmann::json& v, bool& out);
    static void write(std::string& out, bool value) { out += value ? "true" : "false"; }
};

// Unsigned integers: anything but an in-range non-negative integer without fraction or exponent fails.
JsonStatus read_unsigned_text(JsonScanner& s, std::uint64_t max, std::string_view expected, std::uint64_t& out);
JsonStatus read_unsigned_value(const nlohmann::json& v, std::uint64_t max, std::string_view expected, std::uint64_t& out);

template <>
struct JsonCodec<std::uint64_t> {
    static constexpr bool optional = false;
    static JsonStatus read_text(JsonScanner& s, std::uint64_t& out) {
        return read_unsigned_text(s, std::numeric_limits<std::uint64_t>::max(), "u64", out);
    }
    static JsonStatus read_value(const nlohmann::json& v, std::uint64_t& out) {
        return read_unsigned_value(v, std::numeric_limits<std::uint64_t>::max(), "u64", out);
    }
    static void write(std::string& out, std::uint64_t value) { append_json_unsigned(out, value); }
};

template <>
struct JsonCodec<std::uint32_t> {
    static constexpr bool optional = false;
    static JsonStatus read_text(JsonScanner& s, std::uint32_t& out) {
        std::uint64_t wide = 0;
        auto st = read_unsigned_text(s, std::numeric_limits<std::uint32_t>::max(), "u32", wide);
        out = static_cast<std::uint32_t>(wide);
        return st;
    }
    static JsonStatus read_value(const nlohmann::json& v, std::uint32_t& out) {
        std::uint64_t wide = 0;
        auto st = read_unsigned_value(v, std::numeric_limits<std::uint32_t>::max(), "u32", wide);
        out = static_cast<std::uint32_t>(wide);
        return st;
    }
    static void write(std::string& out, std::uint32_t value) { append_json_unsigned(out, value); }
};

template <class T>
struct JsonCodec<std::vector<T>> {
    static constexpr bool optional = false;
    static JsonStatus read_text(JsonScanner& s, std::vector<T>& out) {
        if (s.peek() != JsonToken::array) return json_text_type_error(s, "a sequence");
        // Records whose codec gives a usual text size are reserved for from the text left (up to a
        // bound, so a text of a few huge records asks for no absurd room): a long array is then
        // neither moved each time it doubles nor spread over fresh pages.
        if constexpr (requires { JsonCodec<T>::usual_text_size; })
            reserve_more(out, std::min<std::size_t>(s.remaining() / JsonCodec<T>::usual_text_size, 1 << 17));
        if (auto st = s.begin_array(); !st) return st;
        while (true) {
            auto more = s.next_element();
            if (!more) return make_unexpected(std::move(more).error());
            if (!*more) return {};
            if (auto st = JsonCodec<T>::read_text(s, out.emplace_back()); !st) return st;
        }
    }
    static JsonStatus read_value(const nlohmann::json& v, std::vector<T>& out) {
        if (!v.is_array()) return json_value_type_error(v, "a sequence");
        out.reserve(v.size());
        for (const auto& element : v) {
            if (auto st = JsonCodec<T>::read_value(element, out.emplace_back()); !st) return st;
        }
        return {};
    }
    static void write(std::string& out, const std::vector<T>& values) {
        out += '[';
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i > 0) out += ',';
            JsonCodec<T>::write(out, values[i]);
        }
        out += ']';
    }
};

}  // namespace tarvek::core

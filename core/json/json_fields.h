#pragma once
// Field-descriptor tables: one table per record drives its writer and its one reader, a template over
// the JsonReader concept (core/json/json_readers.h) that reads JSON text (TextReader) and a parsed
// nlohmann::json (ValueReader) alike, so the roads never drift apart.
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
//   SecretBuffer secret; write_record(secret, options_record, options);             // the same bytes
//   write_record_pretty(out, options_record, options);                              // one key a line
//
// A table holds at most 64 fields (one bit each marks the keys already read).
// Errors name "struct Options", "struct Options with 3 elements", "missing field `length`" and so on.
// The value reader visits an object's members in its (sorted) order; the text reader in text order,
// and refuses a key given twice. Missing fields are checked after the last member, in table order.
// Field types need a JsonCodec<T> (static `optional`, `read(reader, value)` for either reader and
// `write(out, value)` for either output, std::string or SecretBuffer): provided for std::string,
// std::optional<std::string>, bool, std::uint32_t ("u32"), std::uint64_t ("u64") and std::vector<T>
// ("a sequence"); nested records use JsonRecordCodec. Note: a value built in code from a signed 0
// (json(0)) reads as -0, because only "-0" in text parses to a signed zero; build unsigned values
// (json(0u)).

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/json_error.h"
#include "core/json/json_readers.h"
#include "core/json/json_scanner.h"
#include "core/json/json_writer.h"
#include "core/result.h"
#include "core/secret_buffer.h"

namespace tarvek::core {

template <class T>
struct JsonCodec;

// One field: its reader for each road and its writer for each output (each one template,
// instantiated twice).
template <class Record>
struct JsonField {
    std::string_view key;
    bool optional;
    JsonStatus (*read_text)(TextReader&, Record&);
    JsonStatus (*read_value)(ValueReader&, Record&);
    void (*write_text)(std::string&, const Record&);
    void (*write_secret)(SecretBuffer&, const Record&);

    JsonStatus read(TextReader& reader, Record& out) const { return read_text(reader, out); }
    JsonStatus read(ValueReader& reader, Record& out) const { return read_value(reader, out); }
    void write(std::string& out, const Record& value) const { write_text(out, value); }
    void write(SecretBuffer& out, const Record& value) const { write_secret(out, value); }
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

// The field `Member`, read and written by `Codec` (the member type's JsonCodec unless given).
template <auto Member, class Codec = JsonCodec<typename json_detail::MemberTraits<decltype(Member)>::field>>
constexpr auto json_field(std::string_view key) {
    using R = typename json_detail::MemberTraits<decltype(Member)>::record;
    constexpr auto write = [](auto& out, const R& r) { Codec::write(out, r.*Member); };
    return JsonField<R>{
        key,
        Codec::optional,
        [](TextReader& reader, R& r) { return Codec::read(reader, r.*Member); },
        [](ValueReader& reader, R& r) { return Codec::read(reader, r.*Member); },
        write,
        write,
    };
}

// "struct Name" and "struct Name with N elements" (1 element).
std::string struct_expectation(std::string_view name);
std::string struct_length_expectation(std::string_view name, std::size_t fields);

// ---- records ----

// The field named `key` and its index, or nullptr; the field at `likely` is tried first.
template <class Record>
[[gnu::always_inline]] inline const JsonField<Record>* find_json_field(const JsonRecord<Record>& record,
                                                                       std::string_view key, std::size_t likely,
                                                                       std::size_t& index) {
    if (likely < record.fields.size() && record.fields[likely].key == key) {
        index = likely;
        return &record.fields[likely];
    }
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

namespace json_detail {

// The object form, once the reader stands at an object. Unknown keys are skipped; a key given twice
// can only come from text (a parsed value holds each key once).
template <JsonReader R, class Record>
JsonStatus read_record_members(R& reader, const JsonRecord<Record>& record, Record& out) {
    std::uint64_t seen = 0;
    // Text we wrote gives the members in table order: the field after the last one found is the
    // likely next. A parsed value gives them sorted, which matches no table.
    std::size_t next = R::members_in_given_order ? 0 : record.fields.size();
    auto st = reader.read_object([&](std::string_view key, R& member) -> JsonStatus {
        std::size_t index = 0;
        const JsonField<Record>* field = find_json_field(record, key, next, index);
        if (field == nullptr) return member.skip();
        if (seen >> index & 1) return make_unexpected(member.error(duplicate_field_message(key)));
        seen |= std::uint64_t{1} << index;
        if constexpr (R::members_in_given_order) next = index + 1;
        return field->read(member, out);
    });
    if (!st) return st;
    if (auto missing = first_missing_field(record, seen)) return make_unexpected(reader.error(missing_field_message(*missing)));
    return {};
}

// The array form, once the reader stands at an array: the fields in table order.
template <JsonReader R, class Record>
JsonStatus read_record_elements(R& reader, const JsonRecord<Record>& record, Record& out) {
    const std::size_t fields = record.fields.size();
    auto count = reader.read_fixed_array(fields, [&](std::size_t i, R& element) { return record.fields[i].read(element, out); });
    if (!count) return make_unexpected(std::move(count).error());
    if (*count < fields) {
        return make_unexpected(reader.error(invalid_length_message(*count, struct_length_expectation(record.name, fields))));
    }
    return {};
}

template <class Record, class Read>
Result<Record, JsonError> read_fresh(Read read) {
    Record out{};
    if (auto st = read(out); !st) return make_unexpected(std::move(st).error());
    return out;
}

}  // namespace json_detail

// Object or array form; `out` must be freshly constructed. Inline: every item and payload passes here.
template <JsonReader R, class Record>
[[gnu::always_inline]] inline JsonStatus read_record(R& reader, const JsonRecord<Record>& record, Record& out) {
    switch (reader.peek()) {
        case JsonToken::object: return json_detail::read_record_members(reader, record, out);
        case JsonToken::array: return json_detail::read_record_elements(reader, record, out);
        default: return make_unexpected(reader.type_error(struct_expectation(record.name)));
    }
}

template <JsonReader R, class Record>
JsonStatus read_record_object(R& reader, const JsonRecord<Record>& record, Record& out) {
    if (reader.peek() != JsonToken::object) return make_unexpected(reader.type_error(struct_expectation(record.name)));
    return json_detail::read_record_members(reader, record, out);
}

template <JsonReader R, class Record>
JsonStatus read_record_array(R& reader, const JsonRecord<Record>& record, Record& out) {
    if (reader.peek() != JsonToken::array) return make_unexpected(reader.type_error(struct_expectation(record.name)));
    return json_detail::read_record_elements(reader, record, out);
}

// A whole JSON text holding one record, with nothing but white space after it.
template <class Record>
Result<Record, JsonError> parse_record_text(std::string_view text, const JsonRecord<Record>& record) {
    TextReader reader(text);
    return json_detail::read_fresh<Record>([&](Record& out) -> JsonStatus {
        if (auto st = read_record(reader, record, out); !st) return st;
        return reader.scanner().finish();
    });
}

template <class Record>
Result<Record, JsonError> read_record_value(const nlohmann::json& value, const JsonRecord<Record>& record) {
    ValueReader reader(value);
    return json_detail::read_fresh<Record>([&](Record& out) { return read_record(reader, record, out); });
}

template <class Record>
Result<Record, JsonError> read_record_object_value(const nlohmann::json& value, const JsonRecord<Record>& record) {
    ValueReader reader(value);
    return json_detail::read_fresh<Record>([&](Record& out) { return read_record_object(reader, record, out); });
}

template <class Record>
Result<Record, JsonError> read_record_array_value(const nlohmann::json& value, const JsonRecord<Record>& record) {
    ValueReader reader(value);
    return json_detail::read_fresh<Record>([&](Record& out) { return read_record_array(reader, record, out); });
}

// How a record's text is laid out around its values; each form below is one of these.
struct JsonRecordLayout {
    std::string_view open;
    std::string_view before_field;  // before each key (or value, without keys)
    std::string_view after_key;     // after the key's closing quote
    std::string_view between;       // between two fields
    std::string_view after_last;    // after the last field
    std::string_view close;
    bool keys = true;
};

inline constexpr JsonRecordLayout compact_layout{"{", "", "\":", ",", "", "}"};
inline constexpr JsonRecordLayout spaced_layout{"{", "", "\": ", ", ", "", "}"};
inline constexpr JsonRecordLayout pretty_layout{"{\n", "  ", "\": ", ",\n", "\n", "}"};
inline constexpr JsonRecordLayout array_layout{"[", "", "", ",", "", "]", false};

// Every field in table order, laid out as `layout` says; absent optional values as null. Out is
// std::string or SecretBuffer.
template <class Out, class Record>
void write_record_as(Out& out, const JsonRecord<Record>& record, const Record& value,
                     const JsonRecordLayout& layout) {
    out += layout.open;
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
        if (i > 0) out += layout.between;
        out += layout.before_field;
        if (layout.keys) {
            out += '"';
            out += record.fields[i].key;  // plain ASCII keys need no escapes
            out += layout.after_key;
        }
        record.fields[i].write(out, value);
    }
    if (!record.fields.empty()) out += layout.after_last;
    out += layout.close;
}

// Compact: {"key":value,...}.
template <class Out, class Record>
void write_record(Out& out, const JsonRecord<Record>& record, const Record& value) {
    write_record_as(out, record, value, compact_layout);
}

// The form of the files we write: "{", one line per key in table order indented by two blanks
// ("key": value, the value compact), "}", LF line ends and no line feed after the closing brace.
template <class Out, class Record>
void write_record_pretty(Out& out, const JsonRecord<Record>& record, const Record& value) {
    write_record_as(out, record, value, pretty_layout);
}

// The codec of a nested record with its own table.
template <class Record, const JsonRecord<Record>& Table>
struct JsonRecordCodec {
    static constexpr bool optional = false;
    template <JsonReader R>
    static JsonStatus read(R& reader, Record& out) { return read_record(reader, Table, out); }
    template <class Out>
    static void write(Out& out, const Record& value) { write_record(out, Table, value); }
};

// ---- field types ----
// Their readers are instantiated for both readers in json_fields.cpp.

template <>
struct JsonCodec<std::string> {
    static constexpr bool optional = false;
    template <JsonReader R>
    static JsonStatus read(R& reader, std::string& out);
    template <class Out>
    static void write(Out& out, const std::string& value) { append_json_string(out, value); }
};

template <>
struct JsonCodec<std::optional<std::string>> {
    static constexpr bool optional = true;
    template <JsonReader R>
    static JsonStatus read(R& reader, std::optional<std::string>& out);
    template <class Out>
    static void write(Out& out, const std::optional<std::string>& value) {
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
    template <JsonReader R>
    static JsonStatus read(R& reader, bool& out);
    template <class Out>
    static void write(Out& out, bool value) { out += value ? "true" : "false"; }
};

// Unsigned integers: anything but an in-range non-negative integer without fraction or exponent fails.
template <JsonReader R>
JsonStatus read_unsigned(R& reader, std::uint64_t max, std::string_view expected, std::uint64_t& out);

template <>
struct JsonCodec<std::uint64_t> {
    static constexpr bool optional = false;
    template <JsonReader R>
    static JsonStatus read(R& reader, std::uint64_t& out) {
        return read_unsigned(reader, std::numeric_limits<std::uint64_t>::max(), "u64", out);
    }
    template <class Out>
    static void write(Out& out, std::uint64_t value) { append_json_unsigned(out, value); }
};

template <>
struct JsonCodec<std::uint32_t> {
    static constexpr bool optional = false;
    template <JsonReader R>
    static JsonStatus read(R& reader, std::uint32_t& out) {
        std::uint64_t wide = 0;
        auto st = read_unsigned(reader, std::numeric_limits<std::uint32_t>::max(), "u32", wide);
        out = static_cast<std::uint32_t>(wide);
        return st;
    }
    template <class Out>
    static void write(Out& out, std::uint32_t value) { append_json_unsigned(out, value); }
};

template <class T, class A>
struct JsonCodec<std::vector<T, A>> {
    static constexpr bool optional = false;
    template <JsonReader R>
    static JsonStatus read(R& reader, std::vector<T, A>& out) {
        if (reader.peek() != JsonToken::array) return make_unexpected(reader.type_error("a sequence"));
        out.reserve(reader.size_hint());
        return reader.read_array([&](R& element) { return JsonCodec<T>::read(element, out.emplace_back()); });
    }
    template <class Out>
    static void write(Out& out, const std::vector<T, A>& values) {
        out += '[';
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i > 0) out += ',';
            JsonCodec<T>::write(out, values[i]);
        }
        out += ']';
    }
};

}  // namespace tarvek::core

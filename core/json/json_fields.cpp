/*
 * Reads the leaf values of a record: strings, optional strings, booleans and unsigned integers.
 * Each reader peeks at the next token first and reports a type error naming what it expected
 * before consuming anything; otherwise it reads the value and passes on any failure. The templates
 * are defined here rather than in the header, so they depend on the explicit instantiations at the
 * end.
 */
#include "core/json/json_fields.h"

namespace tarvek::core {

std::string struct_expectation(std::string_view name) { return "struct " + std::string(name); }

std::string struct_length_expectation(std::string_view name, std::size_t fields) {
    return "struct " + std::string(name) + " with " + std::to_string(fields) + (fields == 1 ? " element" : " elements");
}

template <JsonReader R>
JsonStatus JsonCodec<std::string>::read(R& reader, std::string& out) {
    if (reader.peek() != JsonToken::string) return make_unexpected(reader.type_error("a string"));
    return reader.read_string(out);
}

template <JsonReader R>
JsonStatus JsonCodec<std::optional<std::string>>::read(R& reader, std::optional<std::string>& out) {
    switch (reader.peek()) {
        case JsonToken::null:
            out.reset();
            return reader.read_null();
        case JsonToken::string:
            // emplace() makes an empty string and the reader fills it in place, so `out` holds a
            // value even if the read then fails.
            return reader.read_string(out.emplace());
        default:
            return make_unexpected(reader.type_error("a string"));
    }
}

template <JsonReader R>
JsonStatus JsonCodec<bool>::read(R& reader, bool& out) {
    if (reader.peek() != JsonToken::boolean) return make_unexpected(reader.type_error("a boolean"));
    auto value = reader.read_bool();
    if (!value) return make_unexpected(std::move(value).error());
    out = *value;
    return {};
}

// `out` is written only on success; the u32 codec, which copies its zero-initialised value
// regardless, therefore ends up with 0 after a failure.
template <JsonReader R>
JsonStatus read_unsigned(R& reader, std::uint64_t max, std::string_view expected, std::uint64_t& out) {
    if (reader.peek() != JsonToken::number) return make_unexpected(reader.type_error(expected));
    auto number = reader.read_number();
    if (!number) return make_unexpected(std::move(number).error());
    auto value = json_number_to_unsigned(*number, max, expected);
    // The range check returns plain text, which reader.error turns into the reader's own error;
    // the failure of read_number above already is one.
    if (!value) return make_unexpected(reader.error(std::move(value).error()));
    out = *value;
    return {};
}

// A codec whose `read` is defined in this file needs one line for each reader, or its users fail
// to link. Both integer codecs share the read_unsigned pair.
template JsonStatus JsonCodec<std::string>::read(TextReader&, std::string&);
template JsonStatus JsonCodec<std::string>::read(ValueReader&, std::string&);
template JsonStatus JsonCodec<std::optional<std::string>>::read(TextReader&, std::optional<std::string>&);
template JsonStatus JsonCodec<std::optional<std::string>>::read(ValueReader&, std::optional<std::string>&);
template JsonStatus JsonCodec<bool>::read(TextReader&, bool&);
template JsonStatus JsonCodec<bool>::read(ValueReader&, bool&);
template JsonStatus read_unsigned(TextReader&, std::uint64_t, std::string_view, std::uint64_t&);
template JsonStatus read_unsigned(ValueReader&, std::uint64_t, std::string_view, std::uint64_t&);

}  // namespace tarvek::core

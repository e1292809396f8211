#pragma once
// The two readers a codec reads with: TextReader, one pass over JSON text (errors carry the line and
// column where reading stopped), and ValueReader, over a parsed nlohmann::json (errors carry none).
// A codec is one template over the JsonReader concept; neither reader is virtual.
//
// Each operation reads the value that stands next, after the caller has peeked at its kind:
//   if (r.peek() != JsonToken::string) return make_unexpected(r.type_error("a string"));
//   return r.read_string(out);
// Containers hand each member or element to a callback as a reader of the same type (for the text
// reader, itself). Where the two roads have always worded an error differently, each reader keeps its
// own wording: a variant that is neither a name nor an object, a variant object without exactly one
// member, an array with elements to spare.
// The container walks are forced inline so that, with their callbacks, they cost what a loop written
// out for one reader costs: the text reader is the hot path of unlocking and saving a large vault.

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/json/json_error.h"
#include "core/json/json_scanner.h"
#include "core/result.h"

namespace tarvek::core {

template <class R>
concept JsonReader = requires(R& r, std::string& text, std::string_view& view, std::string_view expected) {
    { R::members_in_given_order } -> std::convertible_to<bool>;
    { r.peek() } -> std::same_as<JsonToken>;
    { r.error(std::string()) } -> std::same_as<JsonError>;
    { r.type_error(expected) } -> std::same_as<JsonError>;
    { r.variant_form_error() } -> std::same_as<JsonError>;
    { r.read_string(text) } -> std::same_as<JsonStatus>;
    { r.read_string_view(text, view) } -> std::same_as<JsonStatus>;
    { r.read_bool() } -> std::same_as<Result<bool, JsonError>>;
    { r.read_number() } -> std::same_as<Result<JsonNumber, JsonError>>;
    { r.read_null() } -> std::same_as<JsonStatus>;
    { r.skip() } -> std::same_as<JsonStatus>;
    { r.size_hint() } -> std::same_as<std::size_t>;
};

class TextReader {
public:
    explicit TextReader(std::string_view text, std::size_t depth = 0) : scanner_(text, depth) {}

    // read_object hands the members over in the order the text gives them.
    static constexpr bool members_in_given_order = true;

    JsonScanner& scanner() { return scanner_; }

    JsonToken peek() { return scanner_.peek(); }

    // An error where reading stands now.
    JsonError error(std::string message) const { return scanner_.error_here(std::move(message)); }
    // Names the value that stands next, consuming it; its own syntax error when it is not one.
    JsonError type_error(std::string_view expected);
    // Neither a name nor an object where a variant stands: the scanner's "expected value".
    JsonError variant_form_error() { return scanner_.value_error(); }

    JsonStatus read_string(std::string& out) { return scanner_.read_string(out); }
    // The string's text: in the input itself when it needs no decoding, else read into `scratch`.
    JsonStatus read_string_view(std::string& scratch, std::string_view& text) {
        return scanner_.read_string_view(scratch, text);
    }
    Result<bool, JsonError> read_bool() { return scanner_.read_bool(); }
    Result<JsonNumber, JsonError> read_number() { return scanner_.read_number(); }
    JsonStatus read_null() { return scanner_.read_null(); }
    JsonStatus skip() { return scanner_.skip_value(); }
    // Text does not say how long an array is before it is read.
    std::size_t size_hint() const { return 0; }

    // each(key, reader) for every member, in text order (a key given twice comes twice).
    template <class Each>
    [[gnu::always_inline]] JsonStatus read_object(Each&& each) {
        if (auto st = scanner_.begin_object(); !st) return st;
        std::string scratch;
        std::string_view key;
        while (true) {
            auto more = scanner_.next_key(scratch, key);
            if (!more) return make_unexpected(std::move(more).error());
            if (!*more) return {};
            if (auto st = each(key, *this); !st) return st;
        }
    }

    // each(reader) for every element.
    template <class Each>
    [[gnu::always_inline]] JsonStatus read_array(Each&& each) {
        if (auto st = scanner_.begin_array(); !st) return st;
        while (true) {
            auto more = scanner_.next_element();
            if (!more) return make_unexpected(std::move(more).error());
            if (!*more) return {};
            if (auto st = each(*this); !st) return st;
        }
    }

    // each(index, reader) for the first `size` elements; returns how many there were, or fails
    // when more follow ("trailing characters").
    template <class Each>
    [[gnu::always_inline]] Result<std::size_t, JsonError> read_fixed_array(std::size_t size, Each&& each) {
        if (auto st = scanner_.begin_array(); !st) return make_unexpected(std::move(st).error());
        for (std::size_t i = 0; i < size; ++i) {
            auto more = scanner_.next_element();
            if (!more) return make_unexpected(std::move(more).error());
            if (!*more) return i;
            if (auto st = each(i, *this); !st) return make_unexpected(std::move(st).error());
        }
        if (auto st = scanner_.end_fixed_array(); !st) return make_unexpected(std::move(st).error());
        return size;
    }

    // each(name, reader) for an object's one member; an object that does not start with a key, or
    // holds more, fails with "expected value".
    template <class Each>
    [[gnu::always_inline]] JsonStatus read_single_member(Each&& each) {
        if (auto st = scanner_.begin_object(); !st) return st;
        if (scanner_.peek() != JsonToken::string) return make_unexpected(scanner_.value_error());
        std::string name;
        if (auto more = scanner_.next_key(name); !more) return make_unexpected(std::move(more).error());
        if (auto st = each(std::string_view(name), *this); !st) return st;
        return scanner_.end_single_member_object();
    }

private:
    JsonScanner scanner_;
};

// A value reader's error: the message alone.
inline JsonError json_value_error(std::string message) { return JsonError{std::move(message), std::nullopt}; }

class ValueReader {
public:
    explicit ValueReader(const nlohmann::json& value) : value_(value) {}

    // read_object hands the members over sorted by key, whatever order the text had.
    static constexpr bool members_in_given_order = false;

    JsonToken peek() const {
        switch (value_.type()) {
            case nlohmann::json::value_t::object: return JsonToken::object;
            case nlohmann::json::value_t::array: return JsonToken::array;
            case nlohmann::json::value_t::string: return JsonToken::string;
            case nlohmann::json::value_t::number_integer:
            case nlohmann::json::value_t::number_unsigned:
            case nlohmann::json::value_t::number_float: return JsonToken::number;
            case nlohmann::json::value_t::boolean: return JsonToken::boolean;
            case nlohmann::json::value_t::null: return JsonToken::null;
            case nlohmann::json::value_t::binary:
            case nlohmann::json::value_t::discarded: break;
        }
        return JsonToken::invalid;
    }

    JsonError error(std::string message) const { return json_value_error(std::move(message)); }
    JsonError type_error(std::string_view expected) const {
        return json_value_error(invalid_type_message(describe_json_value(value_), expected));
    }
    // Neither a name nor an object where a variant stands.
    JsonError variant_form_error() const { return type_error("string or map"); }

    JsonStatus read_string(std::string& out) const {
        out = value_.get_ref<const std::string&>();
        return {};
    }
    // The stored string itself; `scratch` stays untouched.
    JsonStatus read_string_view(std::string&, std::string_view& text) const {
        text = value_.get_ref<const std::string&>();
        return {};
    }
    Result<bool, JsonError> read_bool() const { return value_.get<bool>(); }
    Result<JsonNumber, JsonError> read_number() const { return classify_json_number(value_); }
    JsonStatus read_null() const { return {}; }
    JsonStatus skip() const { return {}; }
    std::size_t size_hint() const { return value_.size(); }

    // each(key, reader) for every member, in the value's (sorted) order.
    template <class Each>
    [[gnu::always_inline]] JsonStatus read_object(Each&& each) const {
        // The map itself: items() would build two strings for every member.
        for (const auto& [key, member] : value_.get_ref<const nlohmann::json::object_t&>()) {
            ValueReader reader(member);
            if (auto st = each(std::string_view(key), reader); !st) return st;
        }
        return {};
    }

    template <class Each>
    [[gnu::always_inline]] JsonStatus read_array(Each&& each) const {
        for (const auto& element : value_.get_ref<const nlohmann::json::array_t&>()) {
            ValueReader reader(element);
            if (auto st = each(reader); !st) return st;
        }
        return {};
    }

    // each(index, reader) for the first `size` elements; returns how many there were, or fails
    // when the array holds more ("invalid length N, expected fewer elements in array").
    template <class Each>
    [[gnu::always_inline]] Result<std::size_t, JsonError> read_fixed_array(std::size_t size, Each&& each) const {
        const std::size_t count = value_.size();
        for (std::size_t i = 0; i < count && i < size; ++i) {
            ValueReader reader(value_[i]);
            if (auto st = each(i, reader); !st) return make_unexpected(std::move(st).error());
        }
        if (count > size) return make_unexpected(error(invalid_length_message(count, "fewer elements in array")));
        return std::min(count, size);
    }

    // each(name, reader) for an object's one member; any other count of members fails.
    template <class Each>
    [[gnu::always_inline]] JsonStatus read_single_member(Each&& each) const {
        if (value_.size() != 1) return make_unexpected(error(invalid_value_message(found_map, "map with a single key")));
        const auto& [key, member] = *value_.get_ref<const nlohmann::json::object_t&>().begin();
        ValueReader reader(member);
        return each(std::string_view(key), reader);
    }

private:
    const nlohmann::json& value_;
};

// ---- wiping ----
// A parsed nlohmann value may hold a password or a whole vault, and freeing it frees its strings
// unwiped: these wipe every string in it first.

// Zeros every string value in `value`, nested ones included (keys are field names and stay).
void wipe_json_strings(nlohmann::json& value) noexcept;

// Wipes the strings of a value when it goes out of scope; declare it right after the value.
class WipeJsonStrings {
public:
    explicit WipeJsonStrings(nlohmann::json& value) : value_(value) {}
    WipeJsonStrings(const WipeJsonStrings&) = delete;
    WipeJsonStrings& operator=(const WipeJsonStrings&) = delete;
    ~WipeJsonStrings() { wipe_json_strings(value_); }

private:
    nlohmann::json& value_;
};

}  // namespace tarvek::core

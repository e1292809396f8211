/*
 * Reads password and passphrase generator options from parsed JSON. Each options type has one
 * constant table that ties JSON keys to members, and the public functions hand that table to the
 * shared record readers, which return either the filled options or a JsonError. The length and the
 * word count go through a codec that also enforces an upper limit; the other fields use the
 * default reading for their type.
 */
#include "core/crypto/generator/option_readers.h"

#include <limits>
#include <string>

#include "core/json/json_fields.h"

namespace tarvek::core {

namespace {

// For the key word_count the expected part reads "a `word_count` of at most" and then the cap. The
// key is copied into a std::string because a literal and a string_view cannot be joined with +.
std::string above_cap_message(std::uint64_t value, std::uint64_t cap, std::string_view key) {
    return invalid_value_message(describe_unsigned(value),
                                 "a `" + std::string(key) + "` of at most " + std::to_string(cap));
}

// A count no greater than Cap; the error names the field's key.
template <std::uint64_t Cap, const std::string_view& Key>
struct CappedCount {
    static constexpr bool optional = false;
    template <JsonReader R>
    static JsonStatus read(R& reader, std::uint64_t& out) {
        std::uint64_t value = 0;
        // Reads with the full 64-bit range, leaving the cap to the next line, so that a number
        // that is merely too large gets the message naming its key.
        if (auto st = read_unsigned(reader, std::numeric_limits<std::uint64_t>::max(), "u64", value); !st) return st;
        if (value > Cap) return make_unexpected(reader.error(above_cap_message(value, Cap, Key)));
        // Reached only after both checks, so a refused value never gets into the options.
        out = value;
        return {};
    }
    // Writing does not check the cap; only reading does.
    template <class Out>
    static void write(Out& out, std::uint64_t value) { append_json_unsigned(out, value); }
};

// Named constants because a template cannot take a string literal as its reference argument. The
// same constant serves as the field's key and in the error text, so the two cannot drift apart.
constexpr std::string_view length_key = "length";
constexpr std::string_view word_count_key = "word_count";

constexpr JsonField<PasswordOptions> kPasswordFields[] = {
    json_field<&PasswordOptions::length, CappedCount<kMaxPasswordLength, length_key>>(length_key),
    json_field<&PasswordOptions::uppercase>("uppercase"),
    json_field<&PasswordOptions::lowercase>("lowercase"),
    json_field<&PasswordOptions::numbers>("numbers"),
    json_field<&PasswordOptions::symbols>("symbols"),
    json_field<&PasswordOptions::exclude_ambiguous>("exclude_ambiguous"),
};
constexpr JsonRecord<PasswordOptions> kPasswordRecord{"PasswordOptions", kPasswordFields};

constexpr JsonField<PassphraseOptions> kPassphraseFields[] = {
    json_field<&PassphraseOptions::word_count, CappedCount<kMaxPassphraseWords, word_count_key>>(word_count_key),
    json_field<&PassphraseOptions::separator>("separator"),
    json_field<&PassphraseOptions::capitalize>("capitalize"),
    json_field<&PassphraseOptions::include_number>("include_number"),
    json_field<&PassphraseOptions::include_symbol>("include_symbol"),
};
constexpr JsonRecord<PassphraseOptions> kPassphraseRecord{"PassphraseOptions", kPassphraseFields};

}  // namespace

// The object, array and value readers share one record, so the keys and the cap are changed in one
// place for all three.
Result<PasswordOptions, JsonError> password_options_from_json_object(const nlohmann::json& value) {
    return read_record_object_value(value, kPasswordRecord);
}

Result<PasswordOptions, JsonError> password_options_from_json_array(const nlohmann::json& value) {
    return read_record_array_value(value, kPasswordRecord);
}

Result<PasswordOptions, JsonError> password_options_from_json_value(const nlohmann::json& value) {
    return read_record_value(value, kPasswordRecord);
}

Result<PassphraseOptions, JsonError> passphrase_options_from_json_value(const nlohmann::json& value) {
    return read_record_value(value, kPassphraseRecord);
}

Result<PassphraseOptions, JsonError> passphrase_options_from_json_object(const nlohmann::json& value) {
    return read_record_object_value(value, kPassphraseRecord);
}

Result<PassphraseOptions, JsonError> passphrase_options_from_json_array(const nlohmann::json& value) {
    return read_record_array_value(value, kPassphraseRecord);
}

}  // namespace tarvek::core

#include "core/crypto/generator/option_readers.h"

#include <limits>
#include <string>

#include "core/json/json_fields.h"

namespace tarvek::core {

namespace {

std::string above_cap_message(std::uint64_t value, std::uint64_t cap, std::string_view key) {
    return invalid_value_message(describe_unsigned(value),
                                 "a `" + std::string(key) + "` of at most " + std::to_string(cap));
}

JsonStatus read_capped_value(const nlohmann::json& v, std::uint64_t cap, std::string_view key, std::uint64_t& out) {
    std::uint64_t value = 0;
    if (auto st = read_unsigned_value(v, std::numeric_limits<std::uint64_t>::max(), "u64", value); !st) return st;
    if (value > cap) return make_unexpected(json_value_error(above_cap_message(value, cap, key)));
    out = value;
    return {};
}

JsonStatus read_capped_text(JsonScanner& s, std::uint64_t cap, std::string_view key, std::uint64_t& out) {
    std::uint64_t value = 0;
    if (auto st = read_unsigned_text(s, std::numeric_limits<std::uint64_t>::max(), "u64", value); !st) return st;
    if (value > cap) return make_unexpected(s.error_here(above_cap_message(value, cap, key)));
    out = value;
    return {};
}

constexpr JsonField<PasswordOptions> kPasswordFields[] = {
    {"length", false,
     [](JsonScanner& s, PasswordOptions& o) { return read_capped_text(s, kMaxPasswordLength, "length", o.length); },
     [](const nlohmann::json& v, PasswordOptions& o) {
         return read_capped_value(v, kMaxPasswordLength, "length", o.length);
     },
     [](std::string& out, const PasswordOptions& o) { append_json_unsigned(out, o.length); }},
    json_field<&PasswordOptions::uppercase>("uppercase"),
    json_field<&PasswordOptions::lowercase>("lowercase"),
    json_field<&PasswordOptions::numbers>("numbers"),
    json_field<&PasswordOptions::symbols>("symbols"),
    json_field<&PasswordOptions::exclude_ambiguous>("exclude_ambiguous"),
};
constexpr JsonRecord<PasswordOptions> kPasswordRecord{"PasswordOptions", kPasswordFields};

constexpr JsonField<PassphraseOptions> kPassphraseFields[] = {
    {"word_count", false,
     [](JsonScanner& s, PassphraseOptions& o) {
         return read_capped_text(s, kMaxPassphraseWords, "word_count", o.word_count);
     },
     [](const nlohmann::json& v, PassphraseOptions& o) {
         return read_capped_value(v, kMaxPassphraseWords, "word_count", o.word_count);
     },
     [](std::string& out, const PassphraseOptions& o) { append_json_unsigned(out, o.word_count); }},
    json_field<&PassphraseOptions::separator>("separator"),
    json_field<&PassphraseOptions::capitalize>("capitalize"),
    json_field<&PassphraseOptions::include_number>("include_number"),
    json_field<&PassphraseOptions::include_symbol>("include_symbol"),
};
constexpr JsonRecord<PassphraseOptions> kPassphraseRecord{"PassphraseOptions", kPassphraseFields};

}  // namespace

Result<PasswordOptions, JsonError> password_options_from_json_object(const nlohmann::json& value) {
    return read_record_object_value(value, kPasswordRecord);
}

Result<PasswordOptions, JsonError> password_options_from_json_array(const nlohmann::json& value) {
    return read_record_array_value(value, kPasswordRecord);
}

Result<PassphraseOptions, JsonError> passphrase_options_from_json_object(const nlohmann::json& value) {
    return read_record_object_value(value, kPassphraseRecord);
}

Result<PassphraseOptions, JsonError> passphrase_options_from_json_array(const nlohmann::json& value) {
    return read_record_array_value(value, kPassphraseRecord);
}

}  // namespace tarvek::core

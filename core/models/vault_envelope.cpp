#include "core/models/vault_envelope.h"

#include "core/json/json_fields.h"
#include "core/json/json_writer.h"

namespace tarvek::core {
namespace {

// Declaration order: the order of the keys when written and of the elements in the array form.
constexpr JsonField<EncryptedVaultEnvelope> envelope_fields[] = {
    json_field<&EncryptedVaultEnvelope::version>("version"),
    json_field<&EncryptedVaultEnvelope::salt>("salt"),
    json_field<&EncryptedVaultEnvelope::nonce>("nonce"),
    json_field<&EncryptedVaultEnvelope::ciphertext>("ciphertext"),
};
constexpr JsonRecord<EncryptedVaultEnvelope> envelope_record{"EncryptedVaultEnvelope", envelope_fields};

void append_string_line(std::string& out, std::string_view key, const std::string& value, bool last) {
    out += "  \"";
    out += key;
    out += "\": ";
    append_json_string(out, value);
    out += last ? "\n" : ",\n";
}

}  // namespace

void write_envelope_json(const EncryptedVaultEnvelope& envelope, std::string& out) {
    out += "{\n  \"version\": ";
    append_json_unsigned(out, envelope.version);
    out += ",\n";
    append_string_line(out, "salt", envelope.salt, false);
    append_string_line(out, "nonce", envelope.nonce, false);
    append_string_line(out, "ciphertext", envelope.ciphertext, true);
    out += '}';
}

Result<EncryptedVaultEnvelope, JsonError> parse_envelope_json(std::string_view text) {
    return parse_record_text(text, envelope_record);
}

}  // namespace tarvek::core

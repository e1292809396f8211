#include "core/models/vault_envelope.h"

#include "core/json/json_fields.h"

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

}  // namespace

void write_envelope_json(const EncryptedVaultEnvelope& envelope, std::string& out) {
    write_record_pretty(out, envelope_record, envelope);
}

Result<EncryptedVaultEnvelope, JsonError> parse_envelope_json(std::string_view text) {
    return parse_record_text(text, envelope_record);
}

}  // namespace tarvek::core

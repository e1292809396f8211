#include "core/models/vault_envelope.h"

#include "core/json/json_fields.h"
#include "core/json/json_scanner.h"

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

std::optional<std::string_view> peek_envelope_salt(std::string_view text) {
    JsonScanner scanner(text);
    if (!scanner.begin_object()) return std::nullopt;
    std::string key;
    // The salt is the second member written; a few more may come first in a file written by hand.
    for (std::size_t member = 0; member < std::size(envelope_fields); ++member) {
        const auto more = scanner.next_key(key);
        if (!more || !*more) return std::nullopt;
        if (key != "salt") {
            if (!scanner.skip_value()) return std::nullopt;
            continue;
        }
        std::string scratch;
        std::string_view salt;
        if (!scanner.read_string_view(scratch, salt) || !scratch.empty()) return std::nullopt;
        return salt;
    }
    return std::nullopt;
}

}  // namespace tarvek::core

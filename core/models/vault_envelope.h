#pragma once
// EncryptedVaultEnvelope: the record stored in the vault file, and its JSON form. The three byte
// strings are kept as their Base64 texts; they are decoded only when the envelope is opened.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/json_error.h"
#include "core/result.h"

namespace tarvek::core {

// The format version every envelope written by this program carries; readers do not test it.
inline constexpr std::uint32_t envelope_format_version = 1;

struct EncryptedVaultEnvelope {
    std::uint32_t version = envelope_format_version;
    std::string salt;        // Base64 of the 16-byte Argon2id salt
    std::string nonce;       // Base64 of the 12-byte AES-GCM nonce
    std::string ciphertext;  // Base64 of the ciphertext with its 16-byte tag

    friend bool operator==(const EncryptedVaultEnvelope&, const EncryptedVaultEnvelope&) = default;
};

// Appends the file form: "{", one line per field indented by two blanks, "}", LF line ends and no line
// feed after the closing brace. Cannot fail.
void write_envelope_json(const EncryptedVaultEnvelope& envelope, std::string& out);

// Reads the object form (any key order, unknown keys skipped) or the array form of four elements; only
// white space may follow. Fails with the reader's JSON error and its position.
Result<EncryptedVaultEnvelope, JsonError> parse_envelope_json(std::string_view text);

// The salt's Base64 as it stands in an envelope's text (object form, without escapes), found without
// reading the ciphertext, so that the key can be derived while the rest is read; nothing when the text
// does not plainly hold one. Only reading the whole envelope says whether it is one.
std::optional<std::string_view> peek_envelope_salt(std::string_view text);

}  // namespace tarvek::core

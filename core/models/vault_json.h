#pragma once
// The one JSON form of the vault model: compact writer, the text reader (one pass over JSON text,
// errors with line and column) and the value reader (over the command bridge's parsed value).

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/json/json_error.h"
#include "core/models/vault.h"
#include "core/result.h"

namespace tarvek::core {

// Compact JSON, keys in declaration order, every key present (absent optional values as null). The
// buffer is reserved for `expected_size` bytes (e.g. the length of the text the vault was read from)
// or a guess from the item count, whichever is larger.
std::string vault_to_json(const Vault& vault, std::size_t expected_size = 0);
void vault_item_to_json(std::string& out, const VaultItem& item);

// Reads one Vault (object or array form) from strict JSON text, with only white space after it.
// On failure returns the error with its position; no partial vault.
Result<Vault, JsonError> parse_vault_json(std::string_view text);

// Read a Vault from a parsed value in object form, in array form, or in whichever form it has.
// A value of the wrong kind fails with "invalid type: ..., expected struct Vault"; errors carry no position.
Result<Vault, JsonError> vault_from_json_object(const nlohmann::json& value);
Result<Vault, JsonError> vault_from_json_array(const nlohmann::json& value);
Result<Vault, JsonError> vault_from_json_value(const nlohmann::json& value);

}  // namespace tarvek::core

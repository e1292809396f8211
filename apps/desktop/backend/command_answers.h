#pragma once
// The encoders of the commands' answers: each turns a command function's value into the compact JSON
// text the page reads, through the writer and the record tables.

#include <cstdint>
#include <optional>
#include <string>

#include "apps/desktop/backend/commands/import_command.h"
#include "apps/desktop/backend/connect_records.h"
#include "core/crypto/breach/breach.h"
#include "core/crypto/totp/totp.h"
#include "core/models/vault.h"
#include "core/secret_buffer.h"

namespace tarvek::backend {

std::string null_answer();
std::string bool_answer(bool value);
std::string text_answer(const std::string& text);  // a JSON string
core::SecretBuffer json_answer(core::SecretBuffer& json);  // already JSON text: passed on as it is
std::string count_answer(const std::optional<std::uint64_t>& count);  // null for none

// The vault is wiped once written: the answer's text is its only copy left.
core::SecretBuffer vault_answer(core::Vault& vault);

// A session, a status and a device are answered as their records' to_json().
std::string device_answer(const std::optional<PairedDeviceInfo>& device);  // null when none is paired

// Two-item arrays, the fields in order: [code, seconds_left], [prefix, suffix], [added, vault].
std::string totp_answer(const core::TotpCode& code);
std::string hibp_hashes_answer(const core::HibpHashParts& parts);
core::SecretBuffer import_answer(const ImportOutcome& outcome);  // carries the vault

}  // namespace tarvek::backend

#pragma once
// The one entry point of the import of Kaspersky Password Manager exports, CSV or plain text.

#include <cstddef>
#include <string_view>

#include "core/date_time.h"
#include "core/models/vault.h"
#include "core/random.h"

namespace tarvek::core {

// Reads the text as a CSV export, and as a plain-text export when that adds nothing. Returns the
// number of items appended to the vault. Never fails: an unusable text adds nothing.
std::size_t import_kaspersky(std::string_view text, Vault& vault, const VaultFolder& folder, const DateTime& now,
                             RandomSource& random);

// The same at the current time, with identifiers from the system generator.
std::size_t import_kaspersky(std::string_view text, Vault& vault, const VaultFolder& folder);

}  // namespace tarvek::core

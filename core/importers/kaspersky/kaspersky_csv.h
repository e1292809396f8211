#pragma once
// The CSV export: a header row naming the columns, then one login per record.

#include <cstddef>
#include <string_view>

#include "core/core_error.h"
#include "core/date_time.h"
#include "core/models/vault.h"
#include "core/random.h"

namespace tarvek::core {

// Appends a login for each usable record and returns how many. Returns 0 without reading the records
// when the header names neither a user-name nor a password column; fails with an import error only
// when the header row cannot be read.
CoreResult<std::size_t> import_kaspersky_csv(std::string_view text, Vault& vault, const VaultFolder& folder,
                                             const DateTime& now, RandomSource& random);

}  // namespace tarvek::core

#pragma once
// The plain-text export: section headers, "Key: value" lines and separators between entries.
// A comment or note text runs from its key line to the entry's separator, line breaks and all.

#include <cstddef>
#include <string_view>

#include "core/date_time.h"
#include "core/importers/kaspersky/kaspersky_entry.h"
#include "core/models/vault.h"
#include "core/random.h"

namespace tarvek::core {

// Turns the entry into at most one item of the section's kind, appended to the vault with the time
// now. Returns whether an item was added; the entry is reset in either case.
bool add_kaspersky_entry(Vault& vault, KasperskySection section, KasperskyEntry& entry, const VaultFolder& folder,
                         const DateTime& now, RandomSource& random);

// Appends an item for each usable entry of the text and returns how many. Never fails: lines it does
// not know are ignored.
std::size_t parse_kaspersky_text(std::string_view text, Vault& vault, const VaultFolder& folder, const DateTime& now,
                                 RandomSource& random);

}  // namespace tarvek::core

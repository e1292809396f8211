#pragma once
// What a gathered plain-text entry becomes in each section: a login, a card, an address or a note.

#include <optional>

#include "core/importers/kaspersky/imported_item.h"
#include "core/importers/kaspersky/kaspersky_entry.h"

namespace tarvek::core {

// The item the entry yields in the section, or nothing when it lacks the fields that section needs.
std::optional<ImportedItem> item_from_kaspersky_entry(KasperskySection section, const KasperskyEntry& entry);

}  // namespace tarvek::core

#pragma once
// The one entry point of the import of Kaspersky Password Manager exports, CSV or plain text, and what
// both readers share: the item an entry becomes, how it is added, and the TOTP secret found in free text.

#include <cstddef>
#include <optional>
#include <string>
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

// ---- items ----
// An entry of an export ready to become a vault item, and the one way the importer adds items.

struct ImportedItem {
    std::string title;
    ItemCategory category = ItemCategory::login;
    ItemData data;
    std::optional<std::string> notes;
};

// Appends the item, built by new_vault_item in a copy of the folder and tagged "Kaspersky", and moves
// the vault's updated_at to now. Imports only append: nothing is compared with existing items.
void append_imported_item(Vault& vault, ImportedItem item, const VaultFolder& folder, const DateTime& now,
                          RandomSource& random);

// The same in place, for many items: an empty title and an empty login as payload, which the caller
// fills; notes absent.
VaultItem& append_imported_item(Vault& vault, ItemCategory category, const VaultFolder& folder, const DateTime& now,
                                RandomSource& random);

// ---- TOTP secrets ----
// Finding a TOTP secret written inside free text, as in an otpauth address kept in a note.

// The text after the first "secret=" up to the next "&", White_Space character or the end,
// upper-cased with the full Unicode mapping. Nothing when there is no "secret=" or the result is
// shorter than 8 bytes.
std::optional<std::string> extract_otp_secret(std::string_view text);

}  // namespace tarvek::core
